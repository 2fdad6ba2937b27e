#!/usr/bin/env bash
# Builds the Windows programs and starts them under Wine: the console signer's usage, then the
# windowed signer (once it is built) in Wine's virtual desktop.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
bash scripts/install-deps.sh
bash scripts/build.sh win32
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEARCH=win32 WINEPREFIX="${WINEPREFIX:-$HOME/.wine-qvn}"
wineboot -i >/dev/null 2>&1 || true
# The programs run from a folder on the prefix's C: drive, as an installed product would, so that
# the signer's home, user and test folders land there.
home="$WINEPREFIX/drive_c/Quorvane"
mkdir -p "$home"
cp build/win32/bin/vanecli.exe "$home/"
wine 'C:\Quorvane\vanecli.exe' "$@" || true
if [ -f build/win32/bin/vanemark.exe ]; then
  cp build/win32/bin/vanemark.exe "$home/"
  # The ZIP writer it loads from its own folder.
  if [ -f build/win32/bin/zipdll2.dll ]; then cp build/win32/bin/zipdll2.dll "$home/"; fi
  if [ -z "${DISPLAY:-}" ]; then
    echo "No display: start an X server (or Xvfb) and set DISPLAY to see the windowed signer." >&2
    exit 0
  fi
  wine explorer /desktop=qvn,1280x1024 'C:\Quorvane\vanemark.exe'
fi
