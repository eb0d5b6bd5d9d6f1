#!/usr/bin/env bash
# Waiting for something to happen, said once: every script that polls
# (a display's number, a namespace, a process's end, a window, a port file)
# waits through wait_until with a limit it names.
#
# Sourced (source scripts/wait-until.sh):
#   wait_until SECONDS COMMAND [ARGS...]
#       runs COMMAND until it succeeds (returns 0) or SECONDS (whole
#       seconds of wall time) have passed (returns 1); COMMAND runs at
#       least once, and again every wait_poll_seconds
#   wait_poll_seconds   the pause between two tries: 0.05

wait_poll_seconds=0.05

# Microseconds since the epoch (the decimal sign, whichever the locale
# writes, dropped).
_wait_now_us() { printf '%s\n' "${EPOCHREALTIME//[!0-9]/}"; }

wait_until() {
  local seconds="$1" deadline
  shift
  if [[ ! "$seconds" =~ ^[0-9]+$ ]] || (($# == 0)); then
    echo "usage: wait_until SECONDS COMMAND [ARGS...] (SECONDS whole)" >&2
    return 2
  fi
  deadline=$(($(_wait_now_us) + seconds * 1000000))
  until "$@"; do
    (($(_wait_now_us) < deadline)) || return 1
    sleep "$wait_poll_seconds"
  done
}
