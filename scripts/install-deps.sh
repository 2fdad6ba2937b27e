#!/usr/bin/env bash
# Installs whatever a fresh Debian 12 machine lacks for building and testing both flavours.
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  added_arch=1
fi

for pkg in cmake make g++ clang clang-format libclang-rt-14-dev g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix \
           binutils-mingw-w64-i686 mingw-w64-i686-dev libz-mingw-w64-dev zlib1g-dev \
           googletest libgtest-dev libbenchmark-dev libssl-dev libgmp-dev \
           wine wine32:i386 fonts-wine xvfb x11-apps imagemagick unzip zip p7zip-full python3 procps tmux dpkg-dev \
           libcpp-httplib-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev sqlite3 libpq-dev \
           postgresql python3-aiosmtpd chromium passwd util-linux; do
  have "$pkg" || need+=("$pkg")
done

if [ ${#need[@]} -gt 0 ] || [ -n "${added_arch:-}" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  [ ${#need[@]} -gt 0 ] && $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
fi
exit 0
