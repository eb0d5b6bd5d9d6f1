#!/usr/bin/env bash
# Start-up of the Windows window program against a one-window Win32
# baseline, both under wine64 in the same run, alternating: milliseconds
# from process start to the first painted window, and the peak working set
# then (medians, and their ratios to the baseline). The baseline is run a
# second time with the window program's manifest and common controls
# (gui_baseline_win32_cc6), which shows what those alone cost, and a third
# time building the program's own form by hand with the plain Win32 calls
# (gui_baseline_win32_form), against which the rest is our code's cost:
# the widget layer, the look, the catalogue, the accessible objects. korekta-bloku.exe runs
# as shipped (stripped, as the zip has it), from a folder of its own with
# the stand-in interface library;
# win32_startup_driver.exe measures both from outside and closes each
# window through its close box. Runs on an Xvfb display and a wine prefix of
# its own (build/wine-bench).
#
# --compare DIR also measures the korekta-bloku.exe of another build (DIR
# holds it and its FMINTERFACEDLL.DLL), as korekta-bloku-compared.exe, in
# the same alternation and first, so that every ratio is against it: before
# and after a change, in the same run.
#
#   bench/win32_gui_startup.sh [--runs N] [--compare DIR] [bin-dir]     default: build/win64/bin
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
runs=15
bin="$root/build/win64/bin"
compare=
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --compare) compare="$2"; shift 2 ;;
    *) bin="$1"; shift ;;
  esac
done
if [[ -n "$compare" ]]; then
  for f in korekta-bloku.exe FMINTERFACEDLL.DLL; do
    if [[ ! -f "$compare/$f" ]]; then
      echo "win32_gui_startup: $compare/$f is missing" >&2
      exit 1
    fi
  done
fi
for f in korekta-bloku.exe FMINTERFACEDLL.DLL gui_baseline_win32.exe gui_baseline_win32_cc6.exe \
         gui_baseline_win32_form.exe win32_startup_driver.exe; do
  if [[ ! -f "$bin/$f" ]]; then
    echo "win32_gui_startup: $bin/$f is missing; build the win64 preset first" >&2
    exit 1
  fi
done

source "$root/scripts/wine.sh"
wine_select 64
wine_settings "$root/build/wine-bench"
work="$(mktemp -d)"
cleanup() {
  wine_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
wine_session_start 1280x1024x24

mkdir -p "$work/program" "$work/baseline"
strip=x86_64-w64-mingw32-strip
for f in korekta-bloku.exe FMINTERFACEDLL.DLL; do "$strip" -o "$work/program/$f" "$bin/$f"; done
for f in gui_baseline_win32.exe gui_baseline_win32_cc6.exe gui_baseline_win32_form.exe; do
  "$strip" -o "$work/baseline/$f" "$bin/$f"
done
programs=()
if [[ -n "$compare" ]]; then
  mkdir -p "$work/compared"
  "$strip" -o "$work/compared/korekta-bloku-compared.exe" "$compare/korekta-bloku.exe"
  "$strip" -o "$work/compared/FMINTERFACEDLL.DLL" "$compare/FMINTERFACEDLL.DLL"
  programs+=("$(wine_path "$work/compared/korekta-bloku-compared.exe")")
fi
programs+=("$(wine_path "$work/baseline/gui_baseline_win32.exe")" "$(wine_path "$work/baseline/gui_baseline_win32_cc6.exe")"
           "$(wine_path "$work/baseline/gui_baseline_win32_form.exe")" "$(wine_path "$work/program/korekta-bloku.exe")")
"${wine[@]}" "$bin/win32_startup_driver.exe" --runs "$runs" --also-against gui_baseline_win32_form.exe "${programs[@]}"
