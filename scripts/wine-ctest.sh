#!/usr/bin/env bash
# Runs a Windows build's tests under wine (ctest --preset PRESET and the
# given arguments: win64 under wine64, win32 under the 32-bit wine of
# scripts/wine32.sh), and runs a failed test once more only where wine itself
# failed to start a program: its output is empty (the test program died
# before its first line), or a child could not be created with Windows
# error 1359 (ERROR_INTERNAL_ERROR, which wine gives now and then). Every
# retry is printed; a test that fails for any other reason, fails again,
# or a run that needs more than two retries fails the whole run.
#
#   scripts/wine-ctest.sh win64|win32 [CTEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."  # where the presets are
preset="${1:-}"
case "$preset" in
  win64|win32) shift ;;
  *) echo "usage: scripts/wine-ctest.sh win64|win32 [CTEST ARGS...]" >&2; exit 2 ;;
esac
junit="$(mktemp)"
trap 'rm -f "$junit"' EXIT
status=0
ctest --preset "$preset" --output-junit "$junit" "$@" || status=$?
(( status == 0 )) && exit 0

mapfile -t retry < <(python3 - "$junit" <<'PY'
import re, sys, xml.etree.ElementTree as ET
hiccup = re.compile(r"\(Windows error 1359\)")
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("status") not in ("fail", "failed") and case.find("failure") is None:
        continue
    out = (case.findtext("system-out") or "").strip()
    kind = "wine" if not out or hiccup.search(out) else "test"
    print(f"{kind}\t{case.get('name')}\t^{re.escape(case.get('name'))}$")
PY
)
(( ${#retry[@]} )) || exit "$status"
failed=0
retries=0
for row in "${retry[@]}"; do
  IFS=$'\t' read -r kind name pattern <<<"$row"
  if [[ "$kind" != wine ]]; then
    echo "wine-ctest: $name failed" >&2
    failed=1
    continue
  fi
  retries=$((retries + 1))
  echo "wine-ctest: wine did not start a program in $name; running it once more (retry $retries)" >&2
  ctest --preset "$preset" "$@" -R "$pattern" || failed=1
done
if (( retries > 2 )); then
  echo "wine-ctest: $retries retries were needed; more than two is a fault, not wine" >&2
  failed=1
fi
exit "$failed"
