#!/usr/bin/env bash
# run_gui_test.sh SCENARIO: copies vanemark.exe and the driver into the Wine prefix's C: drive,
# runs the driver in Wine's virtual desktop, and reports what it checked. Screenshots go to
# $QVN_GUI_SHOTS/SCENARIO.
set -uo pipefail
scenario="${1:?scenario}"
: "${QVN_BIN:?}" "${QVN_SOURCE:?}" "${QVN_GUI_SHOTS:?}"
if [ -z "${QVN_WINE_ROOT:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "needs a Wine session with a display (scripts/wine-session.sh start)" >&2
  exit 1
fi
. "$QVN_SOURCE/scripts/wine-env.sh"
drive="$WINEPREFIX/drive_c"
work="$drive/qvngui/$scenario"
rm -rf "$work" "$drive/QVNtest"
mkdir -p "$work/prog" "$QVN_GUI_SHOTS/$scenario"
rm -f "$QVN_GUI_SHOTS/$scenario"/*.bmp
cp "$QVN_BIN/vanemark.exe" "$QVN_BIN/zipdll2.dll" "$work/prog/"
[ -f "$QVN_BIN/vanecli.exe" ] && cp "$QVN_BIN/vanecli.exe" "$work/prog/"
[ -f "$QVN_BIN/vanecheck.exe" ] && cp "$QVN_BIN/vanecheck.exe" "$work/prog/"
cp "$QVN_BIN"/sf[xi].bin "$work/prog/" 2>/dev/null || true  # the stubs live beside the program
cp "$QVN_BIN/gui_driver.exe" "$work/"
shots="$(winepath -w "$QVN_GUI_SHOTS/$scenario" 2>/dev/null)"
win="C:\\qvngui\\$scenario"
result="$work/result.txt"
# A scenario may make files or start servers of its own first (tests/ui/prepare_SCENARIO.sh).
prepare="$QVN_SOURCE/tests/ui/prepare_$scenario.sh"
if [ -f "$prepare" ]; then
  . "$prepare" || { echo "preparing $scenario failed"; exit 1; }
fi
wine explorer "/desktop=qvn$scenario,1280x1024" "$win\\gui_driver.exe" "$scenario" \
  "$win\\prog\\vanemark.exe" "$shots" "$win\\result.txt" >/dev/null 2>&1 </dev/null &
runner=$!
for _ in $(seq 1 1200); do
  grep -q '^RESULT' "$result" 2>/dev/null && break
  sleep 0.1
done
# The desktop closes with its last window; make sure nothing of this run stays behind.
sleep 1
kill "$runner" 2>/dev/null
wait "$runner" 2>/dev/null
cat "$result" 2>/dev/null || { echo "the driver wrote no result"; exit 1; }
grep -q '^RESULT PASS' "$result"
