#!/usr/bin/env bash
# Builds the Windows programs and the release folder, installs the product from that folder into
# the Wine prefix unattended, as a user's setup would, then starts the installed programs: the
# console signer's usage (or the arguments given), then the windowed signer from its install
# folder in Wine's virtual desktop.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
bash scripts/install-deps.sh
bash scripts/build.sh win32
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEARCH=win32 WINEPREFIX="${WINEPREFIX:-$HOME/.wine-qvn}"
wineboot -i >/dev/null 2>&1 || true
wineserver -w
# The release folder goes in as a user would download it.
release="QuorvaneFileSigner-$(bash scripts/product-version.sh)"
download="$WINEPREFIX/drive_c/Download/$release"
rm -rf "$download"
mkdir -p "$download"
cp build/win32/release/* "$download/"
folder='C:\Program Files\Brantoval\QVN File Signer\'
wine "C:\\Download\\$release\\setup.exe" /S '/D=C:\Program Files\Brantoval\QVN File Signer' </dev/null
wine "${folder}vanecli.exe" "$@" || true
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: start an X server (or Xvfb) and set DISPLAY to see the windowed signer." >&2
  exit 0
fi
cd "$WINEPREFIX/drive_c/Program Files/Brantoval/QVN File Signer"
wine explorer /desktop=qvn,1280x1024 "${folder}vanemark.exe"
