# Sourced by the GUI runners: the Wine session they need, a work folder of the run in the prefix's
# C: drive, the picture folder, and a driver run in Wine's virtual desktop until its result is in.
set -uo pipefail
: "${QVN_BIN:?}" "${QVN_SOURCE:?}" "${QVN_GUI_SHOTS:?}"
if [ -z "${QVN_WINE_ROOT:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "needs a Wine session with a display (scripts/wine-session.sh start)" >&2
  exit 1
fi
. "$QVN_SOURCE/scripts/wine-env.sh"
drive="$WINEPREFIX/drive_c"

# gui_prepare NAME: an empty work folder $work (C:\qvngui\NAME, $win) and an empty picture folder
# ($shots as the driver names it); the driver writes $result.
gui_prepare() {
  work="$drive/qvngui/$1"
  win="C:\\qvngui\\$1"
  rm -rf "$work"
  mkdir -p "$work" "$QVN_GUI_SHOTS/$1"
  rm -f "$QVN_GUI_SHOTS/$1"/*.bmp
  shots="$(winepath -w "$QVN_GUI_SHOTS/$1" 2>/dev/null)"
  result="$work/result.txt"
}

# gui_run DESKTOP SECONDS DRIVER ARGS...: runs the driver in a virtual desktop of that name, waits
# up to SECONDS for its result line and for the desktop to close with its last window, shows the
# result and passes when the driver did.
gui_run() {
  local desktop="$1" seconds="$2"
  shift 2
  wine explorer "/desktop=$desktop,1280x1024" "$@" >/dev/null 2>&1 </dev/null &
  local runner=$! deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ] && ! grep -q '^RESULT' "$result" 2>/dev/null; do
    sleep 0.1
  done
  # Nothing of this run may stay behind: the desktop ends when the driver has; a hung one goes.
  for _ in $(seq 1 50); do
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
  done
  kill "$runner" 2>/dev/null
  wait "$runner" 2>/dev/null
  cat "$result" 2>/dev/null || { echo "the driver wrote no result"; return 1; }
  grep -q '^RESULT PASS' "$result"
}
