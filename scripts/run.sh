#!/usr/bin/env bash
# Installs what is missing, builds, starts the PPEKK simulator on
# 127.0.0.1:30000 with a pending error (scripts/demo.sh) and opens the
# Korekta Bloku window. The simulator stops when the window closes.
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the window runs under
# xvfb-run, where nobody can see it; use a desktop session or ssh -X.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset linux
cmake --build --preset linux --target korekta-bloku korekta ppekk-sim FMInterfaceDLL

bin="$PWD/build/linux/bin"
listen="127.0.0.1:30000"
# Linux programs: demo.sh runs them through "${wine[@]}", here nothing.
wine=()
source scripts/demo.sh
work="$(mktemp -d)"
trap 'demo_sim_stop; rm -rf "$work"' EXIT
demo_sim_start "$bin/ppekk-sim" "$listen" "$work" ||
  { echo "run: is another PPEKK simulator running on $listen?" >&2; exit 1; }

echo "run: PPEKK simulator on $listen; opening the window (close it to stop)"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  "$bin/korekta-bloku"
else
  echo "run: no display found, running under xvfb-run" >&2
  xvfb-run -a "$bin/korekta-bloku"
fi
