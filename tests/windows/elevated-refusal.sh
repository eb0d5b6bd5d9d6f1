#!/usr/bin/env bash
# The elevated run's refusal end to end under wine, whose processes all
# hold an elevated token and whose files get a DACL made from their Unix
# mode (others' write bit: Everyone may change it). korekta.exe, with the
# stand-in FMINTERFACEDLL.DLL beside it, runs in folders made here:
#   - nothing others may change: the library is loaded, the start batch run;
#   - the library, its folder, another DLL beside it (which the loader may
#     take as its import), zorvcfg.ini, the start batch or the PPEKK folder
#     writable by others: refused with exit code 5 and the text that says
#     so; for the DLL beside it, with the whole folder's recipe.
#
#   tests/windows/elevated-refusal.sh EMULATOR... KOREKTA_EXE
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/wine.sh"
korekta="${*: -1}"
emulator=("${@:1:$#-1}")
bin="$(cd "$(dirname "$korekta")" && pwd)"
mkdir -p "$bin/../test-tmp"
work="$(mktemp -d "$(cd "$bin/../test-tmp" && pwd)/elevated.XXXXXX")"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "elevated-refusal: $*" >&2; failed=1; }

# desk NAME LOCALHOST: a program folder with the programs and a zorvcfg.ini
# whose PPEKK never answers (port 1), a start batch that ends as one that
# found no EKasaPPEKK_2.bat, and an EKasaPPEKK_2.bat.
desk() {
  local d="$work/$1"
  mkdir -p "$d/PPEKK"
  cp "$bin/korekta.exe" "$bin/FMINTERFACEDLL.DLL" "$d/"
  printf '[TCP]\r\nhost=127.0.0.1:1\r\nconnTimeout=500\r\nreadTimeout=500\r\nlocalhost=%s\r\n[PPEKK]\r\nstartupDelay=200\r\n' \
    "$2" >"$d/zorvcfg.ini"
  printf '@ECHO OFF\r\nexit /B 2' >"$d/PPEKK/start_PPEKK.bat"
  printf '@ECHO OFF\r\n' >"$d/PPEKK/EKasaPPEKK_2.bat"
  chmod -R go-w "$d"
}
# run NAME: korekta.exe --no-journal connect in that folder; sets rc, err.
run() {
  rc=0
  err="$(cd "$work/$1" && "${emulator[@]}" "$work/$1/korekta.exe" --no-journal connect </dev/null 2>&1 >/dev/null)" ||
    rc=$?
  err="$(tr -d '\r' <<<"$err")"
}
expect_refused() {
  local name="$1" use="$2" object="$3"
  run "$name"
  [[ "$rc" == 5 ]] || fail "$name: exit code $rc, not 5: $err"
  [[ "$err" == "Refused to $use "*" as an administrator: Everyone (S-1-1-0) can change $(wine_path "$object")"* ]] ||
    fail "$name: $err"
  [[ "$err" == *"To fix it, in a console run as administrator: icacls \""* ]] || fail "$name names no fix: $err"
}

# The library and its folder.
desk clean 0
run clean
[[ "$rc" == 1 && "$err" == "Can't open ZORV PPEKK bat" ]] ||
  fail "clean: the library was not used (exit $rc): $err"
desk library 0
chmod o+w "$work/library/FMINTERFACEDLL.DLL"
expect_refused library load "$work/library/FMINTERFACEDLL.DLL"
desk folder 0
chmod o+w "$work/folder"
expect_refused folder load "$work/folder"
[[ "$err" == *", the folder that holds it ("* ]] || fail "folder: not named as the folder that holds it: $err"

# Another DLL in the library's folder, and the configuration.
desk beside 0
printf 'not a library' >"$work/beside/zorvdep.dll"
chmod o+w "$work/beside/zorvdep.dll"
expect_refused beside load "$work/beside/zorvdep.dll"
[[ "$err" == *", a library beside it ("* ]] || fail "beside: not named as a library beside it: $err"
[[ "$err" == *"icacls \"$(wine_path "$work/beside")\" /inheritance:r /grant:r *S-1-5-18:(OI)(CI)F"*"/setowner *S-1-5-32-544 /T /L" ]] ||
  fail "beside: not the whole folder's recipe: $err"
desk config 0
chmod o+w "$work/config/zorvcfg.ini"
expect_refused config read "$work/config/zorvcfg.ini"
[[ "$err" == *"A run as an administrator reads and writes only what SYSTEM, Administrators and TrustedInstaller alone can change."* ]] ||
  fail "config: $err"

# The start batches and their folder.
desk batch 1
run batch
[[ "$rc" == 1 && "$err" == *"Start bat responded with error: 2" ]] ||
  fail "batch: the start batch did not run (exit $rc): $err"
desk batch-writable 1
chmod o+w "$work/batch-writable/PPEKK/start_PPEKK.bat"
expect_refused batch-writable run "$work/batch-writable/PPEKK/start_PPEKK.bat"
desk ppekk-writable 1
chmod o+w "$work/ppekk-writable/PPEKK"
expect_refused ppekk-writable run "$work/ppekk-writable/PPEKK"

exit "$failed"
