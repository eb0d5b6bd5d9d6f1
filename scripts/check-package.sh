#!/usr/bin/env bash
# Checks a package made by cpack: its layout, and that the demo folder
# works where it was unpacked (the programs find their library beside them).
#
#   scripts/check-package.sh ARCHIVE [--run]
#
# --run starts demo/ppekk-sim and asks demo/korekta for the pending error
# record; a Windows package runs under the caller's wine session: wine64
# for x64 programs (scripts/wine.sh), the 32-bit wine for i686 ones, inside
# a session of scripts/wine32.sh (it unpacks into build/ for that: the
# 32-bit wine sees this checkout only).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/wine.sh"
source "$root/scripts/demo.sh"
archive="$(realpath "$1")"
run="${2:-}"
mkdir -p "$root/build"
work="$(mktemp -d "$root/build/check-package.XXXXXX")"
cleanup() {
  demo_sim_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-package: $archive: $*" >&2; exit 1; }

# The names a package of this kind uses: the programs' ending and the
# interface library's name.
case "$archive" in
  *.zip) exe=.exe lib=FMINTERFACEDLL.DLL ;;
  *.tar.gz) exe='' lib=libFMInterfaceDLL.so ;;
  *) fail "not a package" ;;
esac

# Unpacks ARCHIVE into WORK; prints the package's top folder.
unpack() {
  case "$1" in
    *.zip) unzip -q "$1" -d "$2" ;;
    *.tar.gz) tar xzf "$1" -C "$2" ;;
  esac
  find "$2" -mindepth 1 -maxdepth 1 -type d
}

# TOP: the folder named after the package, the programs, the read-me and
# the demo, and nothing that would shadow what a desk's folder holds.
check_layout() {
  local top="$1" f
  [[ "$(basename "$top")" == "$(basename "$archive" | sed 's/\.zip$//; s/\.tar\.gz$//')" ]] ||
    fail "top folder is $(basename "$top")"
  for f in korekta-bloku-readme.txt "korekta$exe" "korekta-bloku$exe" "demo/korekta$exe" "demo/korekta-bloku$exe" \
           "demo/ppekk-sim$exe" "demo/$lib"; do
    [[ -f "$top/$f" ]] || fail "$f is missing"
  done
  # Named after the programs: a README.txt in the folder they go into is
  # someone else's.
  cmp -s "$top/korekta-bloku-readme.txt" "$root/packaging/README.txt" ||
    fail "korekta-bloku-readme.txt is not packaging/README.txt"
  [[ ! -e "$top/README.txt" ]] || fail "README.txt would replace one in the folder the programs go into"
  # The vendor's library goes next to the programs: ours must not be there.
  [[ ! -e "$top/$lib" ]] || fail "$lib stands next to the programs and would shadow the vendor's"
}

# TOP's demo folder: the simulator started there, korekta's answer, and the
# host it kept. A Windows demo runs under the wine its programs need, in
# the caller's session (the 32-bit one's chroot through the session's hold,
# build/wine32-chroot.hold); a Linux one as it is.
run_demo() {
  local top="$1" out
  if [[ -n "$exe" ]]; then
    wine_select_for "$top/demo/korekta.exe"
  else
    wine=()
  fi
  cd "$top/demo"
  demo_sim_start "./ppekk-sim$exe" 127.0.0.1:0 "$work" || fail "demo/ppekk-sim did not start"
  out="$(demo_get_error "./korekta$exe")" || fail "demo/korekta get-error failed"
  [[ "$out" == "$demo_record" ]] || fail "demo/korekta printed '$out'"
  grep -q "^host=127.0.0.1:$demo_port$" zorvcfg.ini || fail "the demo's zorvcfg.ini lacks the host"
}

top="$(unpack "$archive" "$work")"
check_layout "$top"
if [[ "$run" == "--run" ]]; then
  run_demo "$top"
fi
echo "check-package: $(basename "$archive") ok${run:+ (demo run)}"
