#!/usr/bin/env bash
# Runs PROGRAM, the read-only folder tests (a Windows test program), through
# the build's EMULATOR (scripts/wine.sh run) with ZORV_READONLY_APP naming a
# program folder that the programs may not write: korekta.exe,
# korekta-bloku.exe and the stand-in library on a read-only bind mount.
# Making it needs the right to mount (root); without it the test is skipped
# (exit code 77). So is it under the 32-bit wine, whose programs run in a
# mount namespace of their own that a mount made here does not reach; the
# x86_64 build's run shows it.
#
#   tests/windows/readonly-folder.sh EMULATOR... PROGRAM
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/wine.sh"
program="${*: -1}"
emulator=("${@:1:$#-1}")
if [[ "$(basename "${emulator[0]:-}")" == wine32.sh ]]; then
  echo "readonly-folder: the 32-bit wine's mount namespace cannot see a mount made here; skipped"
  exit 77
fi
bin="$(cd "$(dirname "$program")" && pwd)"
mkdir -p "$bin/../test-tmp"
work="$(mktemp -d "$(cd "$bin/../test-tmp" && pwd)/readonly-folder.XXXXXX")"
app="$work/app"
cleanup() {
  # Never remove through a mount.
  if mountpoint -q "$app"; then
    umount "$app" || { echo "readonly-folder: $app is still mounted; left in place" >&2; return; }
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/source" "$app"
cp "$bin/korekta.exe" "$bin/korekta-bloku.exe" "$bin/FMINTERFACEDLL.DLL" "$work/source/"
# A file of the desk's, in its own form (not the programs' normal form),
# so that any rewrite would show.
printf '[TCP]\r\nlocalhost=0\r\n' >"$work/source/zorvcfg.ini"
if ! mount --bind "$work/source" "$app" 2>/dev/null || ! mount -o remount,ro,bind "$app" 2>/dev/null; then
  echo "readonly-folder: cannot make a read-only mount here (not root?); skipped"
  exit 77
fi
ZORV_READONLY_APP="$(wine_path "$app")" "${emulator[@]}" "$program"
