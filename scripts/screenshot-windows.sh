#!/usr/bin/env bash
# Takes a screenshot of the Windows window program, by default into
# docs/screenshot-windows.png. Builds nothing: it runs an already built
# korekta-bloku.exe (with the interface library beside it) from a temp copy
# under wine (wine64 for an x86_64 build, the 32-bit wine of
# scripts/wine32.sh for the i686 one), on an Xvfb display and a wine prefix
# of its own (build/wine-screenshot, build/wine32-screenshot), waits for its
# window, grabs the screen with ImageMagick's import and cuts the window
# out. The program is the one we ship; it knows nothing of being
# photographed.
#
# --high-contrast: the system's colours set to a high-contrast scheme
# (black, white text, cyan selection, green disabled text) in a prefix of
# its own (build/wine-screenshot-contrast or build/wine32-screenshot-contrast)
# and the program asked for the system's colours (--system-colours), since
# wine never reports high contrast on; by default into
# docs/screenshot-windows-high-contrast.png.
#
# --language L: the window in language L (the program's --language), by
# default into docs/screenshot-windows-L.png (with --high-contrast too,
# docs/screenshot-windows-high-contrast-L.png).
#
#   scripts/screenshot-windows.sh [--high-contrast] [--language L] [bin-dir [out.png]]   default: build/win64/bin
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
contrast=
language=
while [[ "${1:-}" == --* ]]; do
  case "$1" in
    --high-contrast) contrast=1; shift ;;
    --language) language="${2:?--language needs a value}"; shift 2 ;;
    *) echo "usage: scripts/screenshot-windows.sh [--high-contrast] [--language L] [bin-dir [out.png]]" >&2; exit 2 ;;
  esac
done
bin="$(realpath "${1:-$root/build/win64/bin}")"
out="$(realpath -m "${2:-$root/docs/screenshot-windows${contrast:+-high-contrast}${language:+-$language}.png}")"
caption=" Korekta Bloku ZORV "
# Seconds the window may take to come up (a first wine start on a busy
# machine, the 32-bit one under qemu), and those its first paint takes.
window_seconds=60
first_paint_seconds=2

for f in korekta-bloku.exe FMINTERFACEDLL.DLL; do
  if [[ ! -f "$bin/$f" ]]; then
    echo "screenshot-windows: $bin/$f is missing; build the win64 or win32 preset first" >&2
    exit 1
  fi
done
source "$root/scripts/wine32.sh"  # and scripts/wine.sh
wine_select_for "$bin/korekta-bloku.exe"
for tool in Xvfb import xwininfo "${wine[0]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "screenshot-windows: $tool is missing; run scripts/install-deps.sh --windows" >&2
    exit 1
  fi
done

# The 32-bit wine sees this checkout only: the copy goes under build/.
mkdir -p "$root/build"
work="$(mktemp -d "$root/build/screenshot.XXXXXX")"
if ((wine_bits == 32)); then
  wine32_setup
  wine_settings "$root/build/wine32-screenshot${contrast:+-contrast}"
  session_start=wine32_session_start session_stop=wine32_session_stop
else
  wine_settings "$root/build/wine-screenshot${contrast:+-contrast}"
  session_start=wine_session_start session_stop=wine_session_stop
fi
cleanup() {
  "$session_stop"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
"$session_start" 800x600x24

cp "$bin/korekta-bloku.exe" "$bin/FMINTERFACEDLL.DLL" "$work/"
arguments=()
[[ -z "$language" ]] || arguments=(--language "$language")
if [[ -n "$contrast" ]]; then
  # Wine reads the system's colours from here as a program starts.
  while read -r name colour; do
    "${wine[@]}" reg add 'HKCU\Control Panel\Colors' /v "$name" /d "$colour" /f >/dev/null 2>&1
  done <<'COLOURS'
Window 0 0 0
WindowText 255 255 255
WindowFrame 255 255 255
ButtonFace 0 0 0
ButtonText 255 255 255
ButtonShadow 255 255 255
ButtonHilight 255 255 255
ButtonDkShadow 255 255 255
ButtonLight 255 255 255
GrayText 63 242 63
Hilight 26 235 255
HilightText 0 0 0
Scrollbar 0 0 0
InfoWindow 0 0 0
InfoText 255 255 255
COLOURS
  arguments+=(--system-colours)
fi
(cd "$work" && exec "${wine[@]}" ./korekta-bloku.exe "${arguments[@]}" </dev/null >/dev/null 2>&1) &

window_shown() { xwininfo -name "$caption" 2>/dev/null | grep -q "Map State: IsViewable"; }
if ! wait_until "$window_seconds" window_shown; then
  echo "screenshot-windows: the window did not come up within $window_seconds s" >&2
  exit 1
fi
sleep "$first_paint_seconds"
info="$(xwininfo -name "$caption")"
field() { sed -n "s/^ *$1: *//p" <<<"$info"; }
geometry="$(field Width)x$(field Height)+$(field "Absolute upper-left X")+$(field "Absolute upper-left Y")"
mkdir -p "$(dirname "$out")"
import -window root -crop "$geometry" +repage "$work/shot.png"
cp "$work/shot.png" "$out"
echo "screenshot-windows: $out"
