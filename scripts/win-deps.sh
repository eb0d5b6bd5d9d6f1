#!/usr/bin/env bash
# Builds what the Windows cross builds need into build/deps/<triplet>:
# GoogleTest and GoogleMock from the Debian sources, and copies of the
# header-only Asio, CLI11 and nlohmann/json. Nothing under /usr/include
# reaches MinGW.
#
#   scripts/win-deps.sh x86_64-w64-mingw32|i686-w64-mingw32
set -euo pipefail
cd "$(dirname "$0")/.."
triplet="$1"
case "$triplet" in
  x86_64-w64-mingw32) toolchain=cmake/toolchain-win64.cmake ;;
  i686-w64-mingw32) toolchain=cmake/toolchain-win32.cmake ;;
  *) echo "win-deps: unknown triplet $triplet" >&2; exit 2 ;;
esac
prefix="$PWD/build/deps/$triplet"
# A new stamp whenever the list grows, so an older folder is made anew.
stamp="$prefix/.done-2"
[[ -f "$stamp" ]] && exit 0

rm -rf "$prefix" "$prefix-gtest"
mkdir -p "$prefix/include"
cp -r /usr/include/asio /usr/include/asio.hpp /usr/include/CLI /usr/include/nlohmann "$prefix/include/"

cmake -S /usr/src/googletest -B "$prefix-gtest" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/$toolchain" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
cmake --build "$prefix-gtest" -j2 >/dev/null
cmake --install "$prefix-gtest" >/dev/null
rm -rf "$prefix-gtest"
touch "$stamp"
echo "win-deps: $prefix"
