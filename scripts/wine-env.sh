# Sourced by the Wine scripts: one 32-bit prefix and scratch home per test run, quiet Wine.
: "${QVN_WINE_ROOT:=${TMPDIR:-/tmp}/qvn-wine-$(id -u)}"
export WINEARCH=win32
export WINEPREFIX="${WINEPREFIX:-$QVN_WINE_ROOT/prefix}"
export HOME="${QVN_WINE_HOME:-$QVN_WINE_ROOT/home}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
