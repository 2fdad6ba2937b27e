# Sourced by tests: the directory service vaneid on loopback, on a port of its choosing.
#   start_vaneid DIR DATABASE-URL [OPTIONS]  sets VANEID_PORT and VANEID_PID; the outbox is
#                                             DIR/outbox, the log DIR/vaneid.log
#   stop_vaneid                              SIGTERM, then waits; its exit status in VANEID_STATUS
vaneid_servers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$vaneid_servers_dir/server_start.sh"
VANEID_PID=""

start_vaneid() {
  local dir="$1" database="$2"
  shift 2
  mkdir -p "$dir/outbox"
  start_server VANEID_PID "$dir/vaneid-port" "$dir/vaneid.log" "vaneid" \
    "${QVN_BIN:?}/vaneid" serve --listen 127.0.0.1:0 --database "$database" \
    --outbox "$dir/outbox" --port-file "$dir/vaneid-port" "$@" || return 1
  read -r VANEID_PORT <"$dir/vaneid-port"
  export VANEID_PORT
}

stop_vaneid() {
  VANEID_STATUS=""
  if [ -n "$VANEID_PID" ]; then
    kill -TERM "$VANEID_PID" 2>/dev/null || true
    wait "$VANEID_PID" 2>/dev/null
    VANEID_STATUS=$?
  fi
  VANEID_PID=""
}
