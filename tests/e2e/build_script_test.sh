# The build script on a checkout that was copied, then moved, with its build folder inside: each
# time it configures the folder for where it now is instead of stopping at CMake's cache check.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

unset QVN_BUILD_ROOT QVN_TARGETS
not() { ! "$@"; }

# A checkout of one small program, with the real build script.
first="$work/first"
mkdir -p "$first/scripts"
cp "$QVN_SOURCE/scripts/build.sh" "$first/scripts/"
printf 'cmake_minimum_required(VERSION 3.16)\nproject(tiny C)\nadd_executable(tiny tiny.c)\n' \
  >"$first/CMakeLists.txt"
printf 'int main(void) { return 0; }\n' >"$first/tiny.c"

# built CHECKOUT: builds the native flavour there and reports where its cache says it belongs.
built() {
  QVN_JOBS=1 bash "$1/scripts/build.sh" native >"$work/out" 2>&1 || { cat "$work/out"; return 1; }
  [ -x "$1/build/native/tiny" ] &&
    grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$1" "$1/build/native/CMakeCache.txt"
}

check "a fresh checkout builds" built "$first"
built "$first" >/dev/null
check "a second build there keeps its cache" not grep -q "afresh" "$work/out"
cp -a "$first" "$work/copied"
check "a copy of the checkout builds in its own folder" built "$work/copied"
check "the copy left the original's cache alone" \
  grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$first" "$first/build/native/CMakeCache.txt"
mv "$first" "$work/moved"
check "a moved checkout builds" built "$work/moved"

finish
