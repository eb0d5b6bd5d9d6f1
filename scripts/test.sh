#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test:
#   1. Linux (preset linux): all tests;
#   2. Windows x86_64 (preset win64): all tests under wine64, with one warm
#      wine server and an Xvfb display for the window tests;
#   3. Windows i686 (preset win32, what ships): its exports and imports
#      checked, then all tests under the 32-bit wine of scripts/wine32.sh
#      (an amd64 Debian chroot under build/, made on the first run and kept;
#      32-bit code runs through qemu-i386), the same way;
#   4. the parsers' fuzz targets (preset fuzz, clang): each run from its
#      seed corpus for a few seconds.
# Each makes its packages and checks them: the zips' demos run, and the
# Windows Installer packages are checked statically and then installed,
# run, upgraded, downgraded and removed under their wine.
#
#   scripts/test.sh [linux] [win64] [win32] [fuzz]    the given stages only
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
SECONDS=0
stamp() { echo "== test: $* (${SECONDS}s)"; }
# A package's file name without its ending, as CPack names it from the
# project's version.
package() { sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "build/$1/CPackConfig.cmake"; }
# An interrupted run still stops its wine sessions (the EXIT traps below).
trap 'exit 130' INT
trap 'exit 143' TERM

stages=("$@")
((${#stages[@]})) || stages=(linux win64 win32 fuzz)
for s in "${stages[@]}"; do
  [[ "$s" =~ ^(linux|win64|win32|fuzz)$ ]] || { echo "usage: scripts/test.sh [linux] [win64] [win32] [fuzz]" >&2; exit 2; }
done
wanted() { [[ " ${stages[*]} " == *" $1 "* ]]; }

if [[ "${stages[*]}" =~ ^(linux|fuzz|linux fuzz)$ ]]; then
  bash scripts/install-deps.sh
else
  bash scripts/install-deps.sh --windows
fi

if wanted linux; then
  stamp "linux"
  cmake --preset linux
  cmake --build --preset linux
  ctest --preset linux --timeout 300
  cpack --preset linux
  bash scripts/check-package.sh "build/linux/package/$(package linux).tar.gz" --run
fi

if wanted win64 || wanted win32; then
  # Wine takes every run for an administrator's (an elevated token) and
  # gives a folder others may write Everyone's change right, the sticky bit
  # unseen: the programs would rightly refuse to load their library from
  # under such a folder, /tmp for one.
  for d in "$root" $(p="$root"; while [[ "$p" != / ]]; do p="$(dirname "$p")"; echo "$p"; done); do
    if [[ -n "$(find "$d" -maxdepth 0 -perm -o+w)" ]]; then
      echo "test: $d may be written by every user; under wine the programs, run as an administrator," \
        "refuse what lies below it. Clone the project into a folder that only its owner may write." >&2
      exit 1
    fi
  done
  bash scripts/locales.sh
  export LOCPATH="$root/build/locales"
  unset LC_ALL LC_CTYPE LC_MESSAGES
fi
# Both Windows builds run their tests twice: as on a western Windows (ANSI
# code page 1252), and as on a Slovak one (1250, OEM 852) whose system texts
# stay English, since the window tests find wine's own dialogs by their
# English words. Only where wine itself failed to start a program does a
# test run once more (see scripts/wine-ctest.sh); the Linux run repeats
# nothing.
western=(env LANG=en_US.UTF-8)
slovak=(env LANG=sk_SK.UTF-8 LC_MESSAGES=en_US.UTF-8)

if wanted win64; then
  stamp "win64 dependencies"
  bash scripts/win-deps.sh x86_64-w64-mingw32
  stamp "win64 build"
  cmake --preset win64
  cmake --build --preset win64

  stamp "win64 tests under wine64"
  source scripts/wine.sh
  wine_settings "$root/build/wine"
  trap wine_session_stop EXIT
  wine_session_start 1280x1024x24
  stamp "win64 tests, code page 1252"
  "${western[@]}" bash scripts/wine-ctest.sh win64 --timeout 300
  stamp "win64 tests, code page 1250"
  "${slovak[@]}" bash scripts/wine-ctest.sh win64 --timeout 300
  cpack --preset win64 2>&1 | tee build/win64/cpack.log
  bash scripts/check-package.sh "build/win64/package/$(package win64).zip" --run
  wine_session_stop
  trap - EXIT
  stamp "win64 packages signed with a test authority"
  bash scripts/check-signing.sh build/win64 build/win64/cpack.log
  stamp "win64 installer under wine64"
  bash scripts/check-msi.sh build/win64 --wine
fi

if wanted win32; then
  stamp "win32 dependencies"
  bash scripts/win-deps.sh i686-w64-mingw32
  stamp "win32 build"
  cmake --preset win32
  cmake --build --preset win32
  cpack --preset win32

  stamp "win32: the 32-bit wine's chroot"
  bash scripts/wine32.sh setup

  stamp "win32 tests under the 32-bit wine"
  source scripts/wine32.sh
  wine_settings "$root/build/wine32"
  trap wine32_session_stop EXIT
  wine32_session_start 1280x1024x24
  # The Slovak code page first: the desks the x86 package is for.
  stamp "win32 tests, code page 1250"
  "${slovak[@]}" bash scripts/wine-ctest.sh win32 --timeout 300
  stamp "win32 tests, code page 1252"
  "${western[@]}" bash scripts/wine-ctest.sh win32 --timeout 300
  stamp "win32 package's demo"
  bash scripts/check-package.sh "build/win32/package/$(package win32).zip" --run
  wine_session_stop
  stamp "win32 installer under the 32-bit wine"
  bash scripts/check-msi.sh build/win32 --wine
  wine32_session_stop
  trap - EXIT
fi
# --- The fuzz targets: each from its seed corpus (fuzz/corpus/NAME) for a
# bounded time; what they find new goes to build/fuzz/new/, not into the
# repository. A property that fails ends the stage with the input that
# failed it (build/fuzz/crash-*).
fuzz_seconds_each=5
if wanted fuzz; then
  stamp "fuzz build"
  cmake --preset fuzz
  cmake --build --preset fuzz --target fuzz_targets
  for corpus in fuzz/corpus/*/; do
    name=$(basename "$corpus")
    stamp "fuzz: $name, ${fuzz_seconds_each} s"
    mkdir -p "build/fuzz/new/$name"
    log="build/fuzz/$name.log"
    if ! "build/fuzz/bin/fuzz_$name" -max_total_time="$fuzz_seconds_each" -timeout=10 -print_final_stats=1 \
        -artifact_prefix=build/fuzz/ "build/fuzz/new/$name" "$corpus" > "$log" 2>&1; then
      tail -n 40 "$log"
      echo "== test: fuzz: $name failed ($log)"
      exit 1
    fi
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log"
  done
fi

stamp "all passed"
