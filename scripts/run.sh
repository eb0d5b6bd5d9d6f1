#!/usr/bin/env bash
# Installs what is missing, builds, starts the PPEKK simulator on
# 127.0.0.1:30000 with a pending error and opens the Korekta Bloku window.
# The simulator stops when the window closes.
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
"$bin/ppekk-sim" --listen "$listen" --var "B51=1;0;0;0" --var "F11=0;0;0;0;0;1" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT

# Wait for the simulator to listen; it exits at once when the port is taken.
for _ in $(seq 50); do
  if ! kill -0 "$sim" 2>/dev/null; then
    echo "run: ppekk-sim could not listen on $listen (is another one running?)" >&2
    exit 1
  fi
  (exec 3<>"/dev/tcp/127.0.0.1/30000") 2>/dev/null && break
  sleep 0.1
done

echo "run: PPEKK simulator on $listen; opening the window (close it to stop)"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  "$bin/korekta-bloku"
else
  echo "run: no display found, running under xvfb-run" >&2
  xvfb-run -a "$bin/korekta-bloku"
fi
