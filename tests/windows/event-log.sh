#!/usr/bin/env bash
# Runs PROGRAM, the event report test (a Windows test program that has
# korekta report each event with wine's event log channel on), and checks
# that wine's ReportEventW got each one: wine prints the call (its type and
# event id) and each insert on the standard error of the whole run.
#
#   tests/windows/event-log.sh EMULATOR... PROGRAM   (EMULATOR: the
#                                    build's, such as scripts/wine.sh run)
set -euo pipefail
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$@" 2>"$log" || { cat "$log" >&2; exit 1; }

# ReportEventW's type and event id, as wine prints them: information 4,
# warning 2, error 1; 1000 to 1003 in hexadecimal.
expect() {
  grep -qF -- "$2" "$log" || { echo "event-log: no $1 reported ($2)" >&2; cat "$log" >&2; exit 1; }
}
expect "correction done (1000)" ',0x0004,0x0000,0x000003e8,'
expect "correction done's text" 'eventlog:ReportEventW L"1;7;0;0"'
expect "correction failed (1001)" ',0x0001,0x0000,0x000003e9,'
expect "correction failed's class" 'eventlog:ReportEventW L"PPEKSpecificError"'
expect "PPEKK out of reach (1002)" ',0x0002,0x0000,0x000003ea,'
expect "PPEKK out of reach's text" 'eventlog:ReportEventW L"FMInterfaceDLL invalid response code: -1 on request: openFM(127.0.0.1:'
expect "library missing (1003)" ',0x0001,0x0000,0x000003eb,'
# One event per outcome that is one: the read that worked is none.
[[ "$(grep -c 'advapi:ReportEventW' "$log")" == 4 ]] ||
  { echo "event-log: $(grep -c 'advapi:ReportEventW' "$log") events, not 4" >&2; cat "$log" >&2; exit 1; }
echo "event-log: each event reported"
