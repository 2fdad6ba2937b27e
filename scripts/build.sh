#!/usr/bin/env bash
# build.sh native|win32|bench|fuzz|release: configures and builds one flavour under build/<flavour>.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:?native, win32, bench, fuzz or release}"
jobs="${QVN_JOBS:-$(nproc)}"
case "$flavour" in
native) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVN_SANITIZE=ON) ;;
win32)  args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw32-toolchain.cmake") ;;
bench)  args=(-DCMAKE_BUILD_TYPE=Release -DQVN_BENCH=ON -DQVN_TESTS=OFF) ;;
release) args=(-DCMAKE_BUILD_TYPE=Release -DQVN_TESTS=OFF) ;;
fuzz)   args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVN_FUZZ=ON -DQVN_TESTS=OFF
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
*) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
# QVN_BUILD_ROOT puts the build folders elsewhere (default: build/ in the checkout).
dir="${QVN_BUILD_ROOT:-$top/build}/$flavour"
# A build folder copied or moved with its checkout still names the old folders in its cache,
# which CMake refuses: drop the cache and configure afresh.
cache="$dir/CMakeCache.txt"
if [ -f "$cache" ]; then
  same() { [ -n "$1" ] && [ "$(cd "$1" 2>/dev/null && pwd -P)" = "$(cd "$2" && pwd -P)" ]; }
  home="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")"
  made="$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")"
  if ! same "$home" "$top" || ! same "$made" "$dir"; then
    echo "build.sh: $dir was configured for ${home:-another source folder}; configuring it afresh" >&2
    rm -rf "$cache" "$dir/CMakeFiles"
  fi
fi
cmake -S "$top" -B "$dir" "${args[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" ${QVN_TARGETS:+--target $QVN_TARGETS}
