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
source scripts/wine.sh
wine_settings "$root/build/wine"
trap wine_session_stop EXIT
wine_session_start 1280x1024x24
bash scripts/locales.sh
export LOCPATH="$root/build/locales"
unset LC_ALL LC_CTYPE LC_MESSAGES
# Twice: as on a western Windows (ANSI code page 1252), and as on a Slovak
# one (1250, OEM 852) whose system texts stay English, since the window
# tests find wine's own dialogs by their English words. Only where wine
# itself failed to start a program does a test run once more (see
# scripts/wine-ctest.sh); the Linux run above repeats nothing.
stamp "win64 tests, code page 1252"
LANG=en_US.UTF-8 bash scripts/wine-ctest.sh --timeout 300
stamp "win64 tests, code page 1250"
LANG=sk_SK.UTF-8 LC_MESSAGES=en_US.UTF-8 bash scripts/wine-ctest.sh --timeout 300
cpack --preset win64
bash scripts/check-package.sh "build/win64/package/$(package win64).zip" --run
wine_session_stop
bash scripts/check-msi.sh build/win64 --wine

stamp "win32 build and checks"
cmake --preset win32
cmake --build --preset win32
cmake --build --preset win32 --target check_pe
cpack --preset win32
bash scripts/check-package.sh "build/win32/package/$(package win32).zip"
bash scripts/check-msi.sh build/win32
stamp "all passed"
