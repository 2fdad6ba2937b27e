# Sourced by the test servers' scripts: starts one server in the background and waits until it
# has written its port file, or names why it did not start.
#   start_server PIDVAR PORTFILE LOG WHAT COMMAND...  runs COMMAND, stores its pid in PIDVAR
#   stop_server PID                                   ends it (SIGTERM) and waits for it
start_server() {
  local pidvar="$1" portfile="$2" log="$3" what="$4" pid i
  shift 4
  rm -f "$portfile"
  "$@" </dev/null >"$log" 2>&1 &
  pid=$!
  printf -v "$pidvar" '%s' "$pid"
  for i in $(seq 1 300); do
    [ -s "$portfile" ] && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      cat "$log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "$what did not start" >&2
  return 1
}

stop_server() {
  if [ -n "$1" ]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
