#!/usr/bin/env bash
# run_gui_test.sh SCENARIO: copies vanemark.exe and the driver into the Wine prefix's C: drive,
# runs the driver in Wine's virtual desktop, and reports what it checked. Screenshots go to
# $QVN_GUI_SHOTS/SCENARIO.
scenario="${1:?scenario}"
. "$(dirname "${BASH_SOURCE[0]}")/gui_runner.sh"
gui_prepare "$scenario"
rm -rf "$drive/QVNtest"
mkdir -p "$work/prog"
cp "$QVN_BIN/vanemark.exe" "$QVN_BIN/zipdll2.dll" "$work/prog/"
[ -f "$QVN_BIN/vanecli.exe" ] && cp "$QVN_BIN/vanecli.exe" "$work/prog/"
[ -f "$QVN_BIN/vanecheck.exe" ] && cp "$QVN_BIN/vanecheck.exe" "$work/prog/"
cp "$QVN_BIN"/sf[xi].bin "$work/prog/" 2>/dev/null || true  # the stubs live beside the program
cp "$QVN_BIN/gui_driver.exe" "$work/"
# A scenario may make files or start servers of its own first (tests/ui/prepare_SCENARIO.sh).
prepare="$QVN_SOURCE/tests/ui/prepare_$scenario.sh"
if [ -f "$prepare" ]; then
  . "$prepare" || { echo "preparing $scenario failed"; exit 1; }
fi
gui_run "qvn$scenario" 200 "$win\\gui_driver.exe" "$scenario" "$win\\prog\\vanemark.exe" "$shots" \
  "$win\\result.txt"
