#!/usr/bin/env bash
# The demo run, said once: the PPEKK simulator started with a pending
# error record, awaited until it listens, and korekta asked for that
# record. Used by scripts/run.sh (the window instead of korekta),
# scripts/check-package.sh (a package's demo folder) and
# scripts/check-msi.sh (the installed korekta.exe).
#
# Sourced (source scripts/demo.sh). The programs run through the caller's
# "${wine[@]}": wine_select's choice (scripts/wine.sh) for Windows
# programs, an empty wine=() for Linux ones.
#   demo_sim_start SIM LISTEN WORK   starts SIM (a path) listening on LISTEN
#                                    (HOST:PORT, port 0 for any free one),
#                                    waits until it listens; sets demo_port
#                                    and demo_sim_pid; WORK holds its port
#                                    file
#   demo_sim_stop                    stops it (safe to call twice)
#   demo_get_error KOREKTA           KOREKTA --host 127.0.0.1:$demo_port
#                                    get-error; prints what it printed, CR
#                                    removed
# and demo_record, the error record the simulator holds.

source "$(dirname "${BASH_SOURCE[0]}")/wait-until.sh"

demo_record="1;7;0;0"
# Long enough for a first wine start on a busy machine; the simulator
# writes its port file the moment it listens, so the usual wait is short.
demo_wait_seconds=30
demo_sim_pid=
demo_port=

# PORT_FILE PID: true once the simulator has written its port file, or
# has ended (it ends at once when it cannot listen: the port is taken).
_demo_sim_listening_or_ended() {
  [[ -s "$1" ]] || ! kill -0 "$2" 2>/dev/null
}

demo_sim_start() {
  local sim="$1" listen="$2" port_file="$3/demo-port"
  rm -f "$port_file"
  # shellcheck disable=SC2154  # wine: the caller's (see above)
  "${wine[@]}" "$sim" --listen "$listen" --port-file "$port_file" --var "B51=$demo_record" \
    --var "F11=0;0;0;0;0;1" </dev/null >/dev/null 2>&1 &
  demo_sim_pid=$!
  wait_until "$demo_wait_seconds" _demo_sim_listening_or_ended "$port_file" "$demo_sim_pid" || true
  if [[ ! -s "$port_file" ]]; then
    demo_sim_stop
    echo "demo: $sim did not listen on $listen" >&2
    return 1
  fi
  demo_port="$(tr -d '\r\n' <"$port_file")"
}

demo_sim_stop() {
  [[ -n "$demo_sim_pid" ]] || return 0
  kill "$demo_sim_pid" 2>/dev/null || true
  wait "$demo_sim_pid" 2>/dev/null || true
  demo_sim_pid=
}

demo_get_error() {
  local out
  out="$("${wine[@]}" "$1" --host "127.0.0.1:$demo_port" get-error </dev/null)" || return 1
  tr -d '\r' <<<"$out"
}
