#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test:
#   1. Linux (preset linux): all tests;
#   2. Windows x86_64 (preset win64): all tests under wine64, with one warm
#      wine server and an Xvfb display for the window tests;
#   3. Windows i686 (preset win32): built and linked, and its exports and
#      imports checked (this kernel cannot run 32-bit programs).
# Each makes its packages and checks them; the Windows Installer packages
# are checked statically, and the x64 one also under wine64.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
SECONDS=0
stamp() { echo "== test: $* (${SECONDS}s)"; }
# A package's file name without its ending, as CPack names it from the
# project's version.
package() { sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "build/$1/CPackConfig.cmake"; }

bash scripts/install-deps.sh --windows

stamp "linux"
cmake --preset linux
cmake --build --preset linux
ctest --preset linux --timeout 300
cpack --preset linux
bash scripts/check-package.sh "build/linux/package/$(package linux).tar.gz" --run

stamp "windows dependencies"
bash scripts/win-deps.sh x86_64-w64-mingw32
bash scripts/win-deps.sh i686-w64-mingw32

stamp "win64 build"
cmake --preset win64
cmake --build --preset win64

stamp "win64 tests under wine64"
export WINEPREFIX="$root/build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=
cleanup() {
  bash scripts/wine.sh stop || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
source scripts/display.sh
start_private_display 1280x1024x24
bash scripts/wine.sh start
bash scripts/locales.sh
export LOCPATH="$root/build/locales"
unset LC_ALL LC_CTYPE LC_MESSAGES
# Now and then wine fails to start a program (CreateProcess gives
# ERROR_INTERNAL_ERROR, or a test program dies before its first line), so a
# failed test runs once more; a real fault fails both times, and the Linux
# run above repeats nothing.
# Twice: as on a western Windows (ANSI code page 1252), and as on a Slovak
# one (1250, OEM 852) whose system texts stay English, since the window
# tests find wine's own dialogs by their English words.
stamp "win64 tests, code page 1252"
LANG=en_US.UTF-8 ctest --preset win64 --timeout 300 --repeat until-pass:2
stamp "win64 tests, code page 1250"
LANG=sk_SK.UTF-8 LC_MESSAGES=en_US.UTF-8 ctest --preset win64 --timeout 300 --repeat until-pass:2
cpack --preset win64
bash scripts/check-package.sh "build/win64/package/$(package win64).zip" --run
bash scripts/wine.sh stop
bash scripts/check-msi.sh build/win64 --wine

stamp "win32 build and checks"
cmake --preset win32
cmake --build --preset win32
cmake --build --preset win32 --target check_pe
cpack --preset win32
bash scripts/check-package.sh "build/win32/package/$(package win32).zip"
bash scripts/check-msi.sh build/win32
stamp "all passed"
