#!/usr/bin/env bash
# Times the x64 Windows Installer package under wine64: a silent install,
# an upgrade to the next version and an uninstall, against copying the
# same three files with wine's cmd (what the zip asks of a technician), in
# turn, after one warm-up round; prints min, median and max of each and the
# medians' ratios to the copy. Needs a win64 build and its package
# (cpack --preset win64); a wine prefix and server of its own.
#
#   bash bench/msi_install.sh [--runs N]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/cpack-var.sh"
source "$root/scripts/wine.sh"
runs=7
[[ "${1:-}" == "--runs" ]] && runs="$2"
build="$root/build/win64"
version="$(cpack_var "$build" CPACK_PACKAGE_VERSION)"
msi="$build/package/korekta-bloku-$version-x64.msi"
[[ -f "$msi" ]] || { echo "msi_install: $msi is missing (cpack --preset win64)" >&2; exit 1; }

work="$build/msi-bench"
rm -rf "$work"
wine_select 64
wine_isolated "$work"
cleanup() {
  wine_server_stop
  rm -rf "$work"
}
trap cleanup EXIT

msiextract -C "$work/extract" "$msi" >/dev/null
files="$work/extract/ZORV"
IFS=. read -r major minor patch <<<"$version"
cmake -DFILES="$files" -DVERSION="$major.$minor.$((${patch:-0} + 1))" -DARCH=x64 \
  -DOUTPUT="$work/next.msi" -P "$root/cmake/ZorvMsi.cmake" >/dev/null
wine_server_start >/dev/null

# Milliseconds that a command takes; it must succeed.
ms() {
  local t0 t1
  t0="$(date +%s%N)"
  "$@" </dev/null >/dev/null 2>&1 || { echo "msi_install: failed: $*" >&2; exit 1; }
  t1="$(date +%s%N)"
  echo $(((t1 - t0) / 1000000))
}
declare -A times
round() {
  local install upgrade uninstall copy
  local dir="$WINEPREFIX/drive_c/ZORV"
  install="$(ms "${wine[@]}" msiexec /i "$(wine_path "$msi")" /qn)"
  [[ -f "$dir/korekta.exe" ]] || { echo "msi_install: nothing installed" >&2; exit 1; }
  upgrade="$(ms "${wine[@]}" msiexec /i "$(wine_path "$work/next.msi")" /qn)"
  uninstall="$(ms "${wine[@]}" msiexec /x "$(wine_path "$work/next.msi")" /qn)"
  [[ ! -e "$dir/korekta.exe" ]] || { echo "msi_install: nothing uninstalled" >&2; exit 1; }
  copy="$(ms "${wine[@]}" cmd /c xcopy /q /y /i "$(wine_path "$files")" 'C:\ZORV\Copy')"
  [[ -f "$dir/Copy/korekta.exe" ]] || { echo "msi_install: nothing copied" >&2; exit 1; }
  rm -rf "$dir"
  if [[ "$1" == count ]]; then
    times[install]+=" $install" times[upgrade]+=" $upgrade"
    times[uninstall]+=" $uninstall" times[copy]+=" $copy"
  fi
}
round warm-up
for _ in $(seq "$runs"); do round count; done

median() { tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "packages:"
for p in "$msi" "$root/build/win32/package/korekta-bloku-$version-x86.msi" \
         "$build/package/korekta-bloku-$version-win64.zip" \
         "$root/build/win32/package/korekta-bloku-$version-win32.zip"; do
  [[ -f "$p" ]] && printf '  %-34s %9d bytes\n' "$(basename "$p")" "$(stat -c %s "$p")"
done
copy_median="$(median <<<"${times[copy]}")"
echo "wine64, $runs runs (ms): min median max, median / copy"
for k in install upgrade uninstall copy; do
  sorted="$(tr ' ' '\n' <<<"${times[$k]}" | sed '/^$/d' | sort -n)"
  med="$(median <<<"${times[$k]}")"
  printf '  %-10s %6d %6d %6d   %5.2f\n' "$k" "$(head -n 1 <<<"$sorted")" "$med" "$(tail -n 1 <<<"$sorted")" \
    "$(awk -v a="$med" -v b="$copy_median" 'BEGIN { print a / b }')"
done
