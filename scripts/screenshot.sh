#!/usr/bin/env bash
# Takes a screenshot of the main window into docs/screenshot.png. Builds
# nothing: it runs an already built korekta-bloku-probe (korekta-bloku's
# test-only twin, with the interface library beside it) from a temp copy,
# under xvfb-run when installed, else on Qt's offscreen platform. The probe
# grabs its own window after the first paint (ZORV_UI_SCREENSHOT) and quits.
#
# --high-contrast: on a desktop whose palette is a high-contrast one (black,
# white text, cyan selection), into docs/screenshot-high-contrast.png. The
# palette comes as a KDE desktop gives it, from a kdeglobals file of the
# run's own, which Qt reads by itself; the program sees high contrast and
# takes the system's colours in place of its style, as on such a desktop.
#
# --language L: the window in language L (the program's --language), into
# docs/screenshot-L.png (docs/screenshot-high-contrast-L.png with both).
#
#   scripts/screenshot.sh [--high-contrast] [--language L] [bin-dir]     default: build/linux/bin
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
contrast=
language=
while [[ "${1:-}" == --* ]]; do
  case "$1" in
    --high-contrast) contrast=1; shift ;;
    --language) language="${2:?--language needs a value}"; shift 2 ;;
    *) echo "usage: scripts/screenshot.sh [--high-contrast] [--language L] [bin-dir]" >&2; exit 2 ;;
  esac
done
bin="${1:-$root/build/linux/bin}"
out="$root/docs/screenshot${contrast:+-high-contrast}${language:+-$language}.png"
arguments=()
[[ -z "$language" ]] || arguments=(--language "$language")

for f in korekta-bloku-probe libFMInterfaceDLL.so; do
  if [[ ! -f "$bin/$f" ]]; then
    echo "screenshot: $bin/$f is missing; build korekta-bloku-probe and FMInterfaceDLL first" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$bin/korekta-bloku-probe" "$bin/libFMInterfaceDLL.so" "$work/"
mkdir -p "$(dirname "$out")"
rm -f "$work/shot.png"
desktop=()
if [[ -n "$contrast" ]]; then
  mkdir -p "$work/config"
  {
    for group in Window View Button Tooltip; do
      printf '[Colors:%s]\nBackgroundNormal=0,0,0\nForegroundNormal=255,255,255\n' "$group"
      printf 'ForegroundInactive=63,242,63\n\n'
    done
    printf '[Colors:Selection]\nBackgroundNormal=26,235,255\nForegroundNormal=0,0,0\n'
  } >"$work/config/kdeglobals"
  desktop=(env XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 XDG_CONFIG_HOME="$work/config")
fi

if command -v xvfb-run >/dev/null; then
  (cd "$work" && ZORV_UI_SCREENSHOT="$work/shot.png" QT_QPA_PLATFORM=xcb \
     "${desktop[@]}" timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" ./korekta-bloku-probe "${arguments[@]}")
else
  echo "screenshot: xvfb-run not installed, using the offscreen platform" >&2
  (cd "$work" && ZORV_UI_SCREENSHOT="$work/shot.png" QT_QPA_PLATFORM=offscreen \
     "${desktop[@]}" timeout 60 ./korekta-bloku-probe "${arguments[@]}")
fi

if [[ ! -s "$work/shot.png" ]]; then
  echo "screenshot: the program wrote no image" >&2
  exit 1
fi
cp "$work/shot.png" "$out"
echo "screenshot: $out"
