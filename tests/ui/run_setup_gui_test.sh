#!/usr/bin/env bash
# run_setup_gui_test.sh: copies the release folder and the driver into the Wine prefix's C: drive,
# runs the driver in Wine's virtual desktop (it installs through the wizard, starts the installed
# signer and uninstalls), and reports what it checked. Screenshots go to $QVN_GUI_SHOTS/setup.
: "${QVN_RELEASE:?}"
. "$(dirname "${BASH_SOURCE[0]}")/gui_runner.sh"
gui_prepare setup
rm -rf "$drive/QVN GUI Test"
mkdir -p "$work/release"
cp "$QVN_RELEASE"/* "$work/release/"
cp "$QVN_BIN/setup_driver.exe" "$work/"
gui_run qvnsetup 270 "$win\\setup_driver.exe" "$win\\release" 'C:\QVN GUI Test\' "$shots" \
  "$win\\result.txt"
status=$?
rm -rf "$drive/QVN GUI Test"
exit "$status"
