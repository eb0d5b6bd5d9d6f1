#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test, a stage at a
# time (each a function below, *_stage):
#   0. scripts, always first (cheap): shellcheck over every script of the
#      project, and the scripts' own tests (tests/scripts/);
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
# Before anything runs, the checkout is checked for what the stages asked
# for need (scripts/checkout.sh): the Windows stages no folder above it
# that every user may write, the Linux stage run as root a checkout that
# other users can reach. A checkout that lacks it is refused, saying why.
#
#   scripts/test.sh [scripts] [linux] [win64] [win32] [fuzz]
#       the given stages only (scripts alone: the scripts stage alone)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
SECONDS=0
source scripts/cpack-var.sh
source scripts/checkout.sh
source scripts/wine32.sh  # and scripts/wine.sh

all_stages=(linux win64 win32 fuzz)
# Seconds after which ctest ends one test that hangs.
ctest_timeout=300
# Seconds each fuzz target runs.
fuzz_seconds_each=5
# Both Windows builds run their tests twice: as on a western Windows (ANSI
# code page 1252), and as on a Slovak one (1250, OEM 852) whose system texts
# stay English, since the window tests find wine's own dialogs by their
# English words. Only where wine itself failed to start a program does a
# test run once more (see scripts/wine-ctest.sh); the Linux run repeats
# nothing.
declare -A code_page_env=([1252]="LANG=en_US.UTF-8" [1250]="LANG=sk_SK.UTF-8 LC_MESSAGES=en_US.UTF-8")

# The stages asked for (set once, by main).
stages=()
wanted() { [[ " ${stages[*]} " == *" $1 "* ]]; }

stamp() { echo "== test: $* (${SECONDS}s)"; }
# A package's file name without its ending, as CPack names it from the
# project's version.
package() { cpack_var "build/$1" CPACK_PACKAGE_FILE_NAME; }

# Every script: shellcheck (its settings in .shellcheckrc), then the
# scripts' own tests.
scripts_stage() {
  local scripts test
  stamp "scripts: shellcheck and the scripts' tests"
  mapfile -t scripts < <(find scripts bench tests -name '*.sh' | sort)
  shellcheck -x "${scripts[@]}"
  for test in tests/scripts/*-test.sh; do
    bash "$test"
  done
}

# Build, every test, the tarball's demo.
linux_stage() {
  stamp "linux"
  cmake --preset linux
  cmake --build --preset linux
  ctest --preset linux --timeout "$ctest_timeout"
  cpack --preset linux
  bash scripts/check-package.sh "build/linux/package/$(package linux).tar.gz" --run
}

# A Windows stage: build, tests under wine in both code pages, the zip's
# demo, then the installer. What differs between the two, by name:
#   triplet      the MinGW-w64 toolchain
#   bits         the wine (wine_select): wine64 for x86_64; for i686 the
#                32-bit wine of scripts/wine32.sh, in a chroot made on the
#                first run and kept, whose session's hold file
#                (build/wine32-chroot.hold) lets check-package.sh, run
#                inside the session, use it
#   prefix       the wine prefix of its tests
#   code_pages   the first is that of the desks the package is for: 1252
#                for x64, 1250 for x86 (what Slovak desks run)
#   second_pass  the tests that run under the second code page: on win64
#                every one; on win32 those labelled e2e, windows and gui
#                (the programs run whole, the Windows layer, the window).
#                Both builds come from the same sources, and win64 runs
#                every test under both code pages, which is what shows that
#                no text goes through a code page; the i686 build's second
#                pass checks what it alone could change (its programs,
#                its window and its system calls, 32-bit), and leaves out
#                the logic tests that take half of a pass under qemu
#   signing      win64 only: osslsigncode signs PE32 and PE32+ alike, so one
#                build shows the release's signing and its checks
windows_stage() {
  local preset="$1" triplet bits wine_name prefix start stop code_pages second_pass cp pass env_vars
  case "$preset" in
    win64) triplet=x86_64-w64-mingw32; bits=64; wine_name=wine64; prefix=build/wine; code_pages=(1252 1250)
           second_pass=() ;;
    win32) triplet=i686-w64-mingw32; bits=32; wine_name="the 32-bit wine"; prefix=build/wine32; code_pages=(1250 1252)
           second_pass=(-L '^(e2e|windows|gui)$') ;;
  esac
  stamp "$preset dependencies"
  bash scripts/win-deps.sh "$triplet"
  stamp "$preset build"
  cmake --preset "$preset"
  cmake --build --preset "$preset"

  if [[ "$bits" == 32 ]]; then
    stamp "win32: the 32-bit wine's chroot"
    wine32_setup
    start=wine32_session_start stop=wine32_session_stop
  else
    start=wine_session_start stop=wine_session_stop
  fi
  wine_select "$bits"
  wine_settings "$root/$prefix"
  # shellcheck disable=SC2064  # this stage's stop, fixed now
  trap "$stop" EXIT
  "$start" "$wine_screen"
  pass=()
  for cp in "${code_pages[@]}"; do
    stamp "$preset tests under $wine_name, code page $cp${pass[*]:+ (${pass[*]})}"
    read -ra env_vars <<<"${code_page_env[$cp]}"
    env "${env_vars[@]}" bash scripts/wine-ctest.sh "$preset" --timeout "$ctest_timeout" "${pass[@]}"
    pass=("${second_pass[@]}")
  done
  cpack --preset "$preset" 2>&1 | tee "build/$preset/cpack.log"
  stamp "$preset package's demo"
  bash scripts/check-package.sh "build/$preset/package/$(package "$preset").zip" --run
  "$stop"
  trap - EXIT

  if [[ "$preset" == win64 ]]; then
    stamp "win64 packages signed with a test authority"
    bash scripts/check-signing.sh build/win64 build/win64/cpack.log
  fi
  stamp "$preset installer under $wine_name"
  bash scripts/check-msi.sh "build/$preset" --wine
}

# The Windows stages' environment: the locales their code pages come from.
windows_locales() {
  bash scripts/locales.sh
  export LOCPATH="$root/build/locales"
  unset LC_ALL LC_CTYPE LC_MESSAGES
}

# The fuzz targets: each from its seed corpus (fuzz/corpus/NAME) for a
# bounded time; what they find new goes to build/fuzz/new/, not into the
# repository. A property that fails ends the stage with the input that
# failed it (build/fuzz/crash-*).
fuzz_stage() {
  local corpus name log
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
}

usage() { echo "usage: scripts/test.sh [scripts] [linux] [win64] [win32] [fuzz]" >&2; exit 2; }

main() {
  local s why
  for s in "$@"; do
    [[ "$s" =~ ^(scripts|linux|win64|win32|fuzz)$ ]] || usage
  done
  stages=("$@")
  ((${#stages[@]})) || stages=("${all_stages[@]}")
  readonly stages
  # An interrupted run still stops its wine sessions (the EXIT traps).
  trap 'exit 130' INT
  trap 'exit 143' TERM

  if ! why="$(checkout_refusal "$root" "${stages[@]}")"; then
    echo "test: $why" >&2
    exit 1
  fi
  if wanted win64 || wanted win32; then
    bash scripts/install-deps.sh --windows
  else
    bash scripts/install-deps.sh
  fi

  scripts_stage
  if wanted linux; then linux_stage; fi
  if wanted win64 || wanted win32; then windows_locales; fi
  if wanted win64; then windows_stage win64; fi
  if wanted win32; then windows_stage win32; fi
  if wanted fuzz; then fuzz_stage; fi
  stamp "all passed"
}

main "$@"
