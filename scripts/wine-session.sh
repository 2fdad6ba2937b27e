#!/usr/bin/env bash
# wine-session.sh start|stop: makes a fresh prefix and keeps its server up, or stops it.
# `start` prints the environment to export (eval "$(scripts/wine-session.sh start)").
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

case "${1:-}" in
start)
  export QVN_WINE_ROOT="${QVN_WINE_ROOT:-$(mktemp -d "${TMPDIR:-/tmp}/qvn-wine.XXXXXX")}"
  # shellcheck source=wine-env.sh
  . "$here/wine-env.sh"
  mkdir -p "$HOME"
  # Made once and single-threaded; Wine's own output goes to a log, never to a captured pipe.
  wineboot -i >"$QVN_WINE_ROOT/wineboot.log" 2>&1 </dev/null
  wineserver -w
  wineserver -p >/dev/null 2>&1 </dev/null
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
  if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    for n in $(seq 91 140); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$QVN_WINE_ROOT/xvfb.log" 2>&1 </dev/null &
      echo $! >"$QVN_WINE_ROOT/xvfb.pid"
      export DISPLAY=":$n"
      break
    done
  fi
  echo "export QVN_WINE_ROOT='$QVN_WINE_ROOT' DISPLAY='${DISPLAY:-}'"
  ;;
stop)
  : "${QVN_WINE_ROOT:?}"
  . "$here/wine-env.sh"
  wineserver -k >/dev/null 2>&1 || true
  if [ -f "$QVN_WINE_ROOT/xvfb.pid" ]; then
    kill "$(cat "$QVN_WINE_ROOT/xvfb.pid")" 2>/dev/null || true
  fi
  [ -n "${QVN_WINE_KEEP:-}" ] || rm -rf "$QVN_WINE_ROOT"
  ;;
*)
  echo "usage: $0 start|stop" >&2
  exit 2
  ;;
esac
