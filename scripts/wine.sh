#!/usr/bin/env bash
# Wine for the tests, the packages' checks, the screenshot and the
# benchmarks, said once: its binaries, its settings, and one session (a
# private Xvfb display and one warm wine server on a prefix) started and
# stopped together.
#
# Sourced (source scripts/wine.sh; sourcing chooses no wine):
#   wine_select 64|32           chooses the wine, and is the only thing
#                               that does: sets wine and wineserver, the
#                               commands (arrays) that run a Windows program
#                               and the wine server ("${wine[@]}"), which
#                               every function here and the callers use, and
#                               wine_bits (64 or 32). 64: the host's wine64;
#                               32: the 32-bit wine of scripts/wine32.sh, in
#                               the chroot that a caller has entered
#   wine_select_for PROGRAM     wine_select 32 for an i686 PROGRAM, else 64
#   wine_settings [PREFIX]      exports WINEPREFIX (default: build/wine),
#                               WINEDEBUG and WINEDLLOVERRIDES
#   wine_isolated DIR           the settings for a prefix of its own in
#                               DIR/wine, away from this desktop (see below)
#   wine_path PATH              a Unix path as wine's programs see it
#   wine_pe_i686 FILE           true for an i686 Windows program or DLL,
#                               which needs scripts/wine32.sh
#   wine_server_start           makes the prefix when needed, starts its server
#   wine_server_stop            stops the server and every wine process of it
#   wine_display_start [SCREEN] a private Xvfb display; exports DISPLAY
#   wine_display_stop           stops that display (safe to call twice)
#   wine_session_start [SCREEN] the display, then the server on it; SCREEN
#                               defaults to wine_screen
#   wine_screen                 the tests' screen: size and depth,
#                               1280x1024x24
#   wine_session_stop           the server, then the display
# Run:
#   scripts/wine.sh start|stop        the server alone on $WINEPREFIX (wine64)
#   scripts/wine.sh run PROGRAM ...   runs a Windows program with the
#                                     settings (the win64 build's emulator)
#
# One warm server: without it every program starts a server of its own that
# holds ctest's output open for seconds after the test ends. The server
# keeps the display it was started with, and a desktop that could not open
# its display makes every later window wait, so the display comes first.
# The prefix is set up like a Windows desktop for the window tests: wine's
# Tahoma and Marlett (from the fonts-wine package) in its Fonts folder, and
# windows that wine frames itself, since Xvfb runs no window manager (wine
# would otherwise wait two seconds for one each time a window closes).

_wine_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
_wine_root="$(dirname "$_wine_here")"
source "$_wine_here/wait-until.sh"

# Seconds that Xvfb may take to accept connections.
wine_display_seconds=10
wine_screen=1280x1024x24
# The display this shell started; kept when this file is sourced again.
_wine_xvfb_pid="${_wine_xvfb_pid:-}"

# Rebinds wine and wineserver (see above).
wine_select() {
  case "${1:-}" in
    64) wine=(/usr/lib/wine/wine64) wineserver=(/usr/lib/wine/wineserver64) ;;
    32) wine=("$_wine_here/wine32.sh" run) wineserver=("$_wine_here/wine32.sh" server) ;;
    *) echo "usage: wine_select 64|32" >&2; return 2 ;;
  esac
  # shellcheck disable=SC2034  # the callers' to read
  wine_bits="$1"
}

wine_select_for() {
  if wine_pe_i686 "$1"; then wine_select 32; else wine_select 64; fi
}

# Before anything runs a Windows program: a wine must have been chosen.
_wine_chosen() {
  [[ -n "${wine[*]:-}" && -n "${wineserver[*]:-}" ]] && return 0
  echo "wine: no wine chosen; call wine_select 64 or wine_select 32 first" >&2
  return 1
}

wine_settings() {
  export WINEPREFIX="${1:-${WINEPREFIX:-$_wine_root/build/wine}}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
}

# Wine kept apart from this machine's desktop, as the installer checks need
# it: a prefix of its own in DIR/wine, HOME an empty DIR/home that wine must
# leave empty, no display and no menu entries. The server is started after.
wine_isolated() {
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  wine_settings "$1/wine"
  export HOME="$1/home" LANG=C.UTF-8 LC_ALL=C.UTF-8
  unset DISPLAY
  mkdir -p "$HOME"
}

# Wine's drive Z: is the Unix root.
wine_path() { local p="${1//\//\\}"; printf 'Z:%s' "$p"; }

# "PE\0\0" at the offset held in 0x3c, then the machine 0x014c.
wine_pe_i686() {
  local offset
  [[ -f "$1" ]] || return 1
  offset="$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')"
  [[ "$offset" =~ ^[0-9]+$ ]] || return 1
  [[ "$(od -An -tx1 -j"$offset" -N6 "$1" 2>/dev/null | tr -d ' \n')" == 504500004c01 ]]
}

# Says which step of the start failed, with the end of wine's own log: a
# caller that hides our output, or removes the prefix, still shows why.
_wine_start_failed() {
  echo "wine: $1 failed with exit code $2 in $WINEPREFIX; the end of its log:" >&2
  tail -n 20 "$WINEPREFIX/wineboot.log" >&2 2>/dev/null || true
}

# Wine now and then fails to start its own wineboot (seen once in a full
# run, on a fresh prefix); the start is tried once more, and says so.
wine_server_start() {
  local fresh=0
  _wine_chosen || return 1
  [[ -f "$WINEPREFIX/system.reg" ]] || fresh=1
  _wine_server_start_once "$fresh" && return 0
  echo "wine: starting the server for $WINEPREFIX once more" >&2
  wine_server_stop
  _wine_server_start_once "$fresh"
}

# FRESH: 1 when the prefix is being made.
_wine_server_start_once() {
  local fresh="$1" fonts f
  mkdir -p "$WINEPREFIX" || return 1
  # Detached, with every descriptor pointed away from the caller.
  setsid "${wineserver[@]}" -p </dev/null >/dev/null 2>&1 &
  # Creates the prefix on first use; later runs return quickly.
  setsid "${wine[@]}" wineboot -i </dev/null >"$WINEPREFIX/wineboot.log" 2>&1 ||
    { _wine_start_failed "wineboot -i" $?; return 1; }
  fonts="$WINEPREFIX/drive_c/windows/Fonts"
  for f in tahoma.ttf tahomabd.ttf marlett.ttf; do
    if [[ -f "/usr/share/wine/fonts/$f" && ! -f "$fonts/$f" ]]; then
      { mkdir -p "$fonts" && cp "/usr/share/wine/fonts/$f" "$fonts/"; } || return 1
    fi
  done
  "${wine[@]}" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1 ||
    { _wine_start_failed "reg add" $?; return 1; }
  # The server that made a new prefix later makes every program start wait
  # some 20 s (seen a minute after wineboot); one started on the finished
  # prefix does not.
  if ((fresh)); then
    wine_server_stop
    setsid "${wineserver[@]}" -p </dev/null >/dev/null 2>&1 &
    setsid "${wine[@]}" wineboot </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1 ||
      { _wine_start_failed wineboot $?; return 1; }
  fi
  echo "wine: server up for $WINEPREFIX"
}

# Nothing to stop when no wine was chosen (nothing was started).
wine_server_stop() {
  [[ -n "${wineserver[*]:-}" ]] || return 0
  "${wineserver[@]}" -k 2>/dev/null || true
  "${wineserver[@]}" -w 2>/dev/null || true
}

wine_display_start() {
  local number
  number="$(mktemp)"
  # Xvfb picks the number and writes it once it accepts connections.
  Xvfb -displayfd 3 -screen 0 "${1:-$wine_screen}" -nolisten tcp 3>"$number" </dev/null >/dev/null 2>&1 &
  _wine_xvfb_pid=$!
  if ! wait_until "$wine_display_seconds" test -s "$number"; then
    rm -f "$number"
    wine_display_stop
    echo "wine: Xvfb did not start within $wine_display_seconds s" >&2
    return 1
  fi
  DISPLAY=":$(tr -d '\n' <"$number")"
  export DISPLAY
  rm -f "$number"
}

wine_display_stop() {
  if [[ -n "$_wine_xvfb_pid" ]]; then
    kill "$_wine_xvfb_pid" 2>/dev/null || true
    _wine_xvfb_pid=
  fi
}

wine_session_start() {
  wine_display_start "${1:-$wine_screen}" && wine_server_start
}

wine_session_stop() {
  wine_server_stop
  wine_display_stop
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -euo pipefail
  wine_select 64
  wine_settings
  case "${1:-}" in
    start) wine_server_start ;;
    stop) wine_server_stop ;;
    run) shift; exec "${wine[@]}" "$@" ;;
    *)
      echo "usage: scripts/wine.sh start|stop|run PROGRAM [ARGS...]" >&2
      exit 2
      ;;
  esac
fi
