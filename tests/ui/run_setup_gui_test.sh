#!/usr/bin/env bash
# run_setup_gui_test.sh: copies the release folder and the driver into the Wine prefix's C: drive,
# runs the driver in Wine's virtual desktop (it installs through the wizard, starts the installed
# signer and uninstalls), and reports what it checked. Screenshots go to $QVN_GUI_SHOTS/setup.
set -uo pipefail
: "${QVN_BIN:?}" "${QVN_SOURCE:?}" "${QVN_GUI_SHOTS:?}" "${QVN_RELEASE:?}"
if [ -z "${QVN_WINE_ROOT:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "needs a Wine session with a display (scripts/wine-session.sh start)" >&2
  exit 1
fi
. "$QVN_SOURCE/scripts/wine-env.sh"
drive="$WINEPREFIX/drive_c"
work="$drive/qvngui/setup"
rm -rf "$work" "$drive/QVN GUI Test"
mkdir -p "$work/release" "$QVN_GUI_SHOTS/setup"
rm -f "$QVN_GUI_SHOTS/setup"/*.bmp
cp "$QVN_RELEASE"/* "$work/release/"
cp "$QVN_BIN/setup_driver.exe" "$work/"
shots="$(winepath -w "$QVN_GUI_SHOTS/setup" 2>/dev/null)"
win='C:\qvngui\setup'
result="$work/result.txt"
wine explorer "/desktop=qvnsetup,1280x1024" "$win\\setup_driver.exe" "$win\\release" \
  'C:\QVN GUI Test\' "$shots" "$win\\result.txt" >/dev/null 2>&1 </dev/null &
runner=$!
for _ in $(seq 1 1800); do
  grep -q '^RESULT' "$result" 2>/dev/null && break
  sleep 0.1
done
sleep 1
kill "$runner" 2>/dev/null
wait "$runner" 2>/dev/null
cat "$result" 2>/dev/null || { echo "the driver wrote no result"; exit 1; }
rm -rf "$drive/QVN GUI Test"
grep -q '^RESULT PASS' "$result"
