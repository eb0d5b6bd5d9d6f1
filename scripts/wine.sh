#!/usr/bin/env bash
# One warm wine server for a whole test run, on a private prefix under
# build/. Without it every test program starts a server of its own that
# holds ctest's output open for seconds after the test ends.
#
#   scripts/wine.sh start    make the prefix when needed and start the server
#   scripts/wine.sh stop     stop the server and every wine process of it
#
# The server keeps the DISPLAY it was started with: start it with the
# display that window tests will use. WINEPREFIX and WINEDLLOVERRIDES are
# the caller's when set.
#
# The prefix is set up like a Windows desktop for the window tests: wine's
# Tahoma and Marlett (from the fonts-wine package) in its Fonts folder, and
# windows that wine frames itself, since Xvfb runs no window manager (wine
# would otherwise wait two seconds for one each time a window closes).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build/wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64

case "${1:-}" in
  start)
    fresh=0
    [[ -f "$WINEPREFIX/system.reg" ]] || fresh=1
    mkdir -p "$WINEPREFIX"
    # Detached, with every descriptor pointed away from the caller.
    setsid "$server" -p </dev/null >/dev/null 2>&1 &
    # Creates the prefix on first use; later runs return quickly.
    setsid "$wine" wineboot -i </dev/null >"$WINEPREFIX/wineboot.log" 2>&1
    fonts="$WINEPREFIX/drive_c/windows/Fonts"
    for f in tahoma.ttf tahomabd.ttf marlett.ttf; do
      if [[ -f "/usr/share/wine/fonts/$f" && ! -f "$fonts/$f" ]]; then
        mkdir -p "$fonts" && cp "/usr/share/wine/fonts/$f" "$fonts/"
      fi
    done
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
      </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1
    # The server that made a new prefix later makes every program start
    # wait some 20 s (seen a minute after wineboot); one started on the
    # finished prefix does not.
    if (( fresh )); then
      "$server" -k 2>/dev/null || true
      "$server" -w 2>/dev/null || true
      setsid "$server" -p </dev/null >/dev/null 2>&1 &
      setsid "$wine" wineboot </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1
    fi
    echo "wine: server up for $WINEPREFIX"
    ;;
  stop)
    "$server" -k 2>/dev/null || true
    ;;
  *)
    echo "usage: scripts/wine.sh start|stop" >&2
    exit 2
    ;;
esac
