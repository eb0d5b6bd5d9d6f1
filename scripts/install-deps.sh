#!/usr/bin/env bash
# Installs what the project needs on Debian 12, as root. Safe to run again.
#   scripts/install-deps.sh             the Linux build, its tests, the window and
#                                       the scripts' linter (shellcheck)
#   scripts/install-deps.sh --windows   also the MinGW-w64 cross compilers, wine, wixl and
#                                       msitools for the Windows Installer package, and
#                                       debootstrap for the 32-bit wine's chroot (which
#                                       scripts/wine32.sh makes under build/)
set -euo pipefail
packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libasio-dev libcli11-dev nlohmann-json3-dev
  qt6-base-dev libgl-dev fontconfig fonts-dejavu-core
  clang libclang-rt-14-dev
  xvfb xauth
  shellcheck
)
if [[ "${1:-}" == "--windows" ]]; then
  packages+=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    gcc-mingw-w64-x86-64-posix gcc-mingw-w64-i686-posix
    binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 mingw-w64-tools
    wine64 wine fonts-wine imagemagick locales
    wixl msitools osslsigncode
    debootstrap
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The packages' signing test needs osslsigncode's own timestamp authority
# (2.6 on); bookworm has 2.5, its backports 2.9, from the archive apt
# already uses for bookworm.
if [[ "${1:-}" == "--windows" ]] && ! osslsigncode -h 2>&1 | grep -q -- -TSA-certs; then
  export DEBIAN_FRONTEND=noninteractive
  source "$(dirname "$0")/debian-archive.sh"
  archive="$(debian_archive bookworm)"
  echo "deb $archive bookworm-backports main" >/etc/apt/sources.list.d/bookworm-backports.list
  apt-get update
  apt-get install -y --no-install-recommends -t bookworm-backports osslsigncode
fi
