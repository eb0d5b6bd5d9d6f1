#!/usr/bin/env bash
# Takes a screenshot of the main window into docs/screenshot.png. Builds
# nothing: it runs an already built korekta-bloku-probe (korekta-bloku's
# test-only twin, with the interface library beside it) from a temp copy,
# under xvfb-run when installed, else on Qt's offscreen platform. The probe
# grabs its own window after the first paint (ZORV_UI_SCREENSHOT) and quits.
#
#   scripts/screenshot.sh [bin-dir]     default: build/linux/bin
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$root/build/linux/bin}"
out="$root/docs/screenshot.png"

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

if command -v xvfb-run >/dev/null; then
  (cd "$work" && ZORV_UI_SCREENSHOT="$work/shot.png" QT_QPA_PLATFORM=xcb \
     timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" ./korekta-bloku-probe)
else
  echo "screenshot: xvfb-run not installed, using the offscreen platform" >&2
  (cd "$work" && ZORV_UI_SCREENSHOT="$work/shot.png" QT_QPA_PLATFORM=offscreen \
     timeout 60 ./korekta-bloku-probe)
fi

if [[ ! -s "$work/shot.png" ]]; then
  echo "screenshot: the program wrote no image" >&2
  exit 1
fi
cp "$work/shot.png" "$out"
echo "screenshot: $out"
