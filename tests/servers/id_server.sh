# Sourced by tests: starts the test ID server on loopback and stops it again.
#   start_id_server DIR VERIFIER [OPTIONS]  sets ID_HTTP_PORT, ID_CONTROL_PORT and ID_CLOSED_PORT;
#                                          VERIFIER is the command that checks a request file
#   id_server_command LINE                 sends one control line and prints the answer
#   stop_id_server                         ends the server this shell started
id_servers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
id_server_pid=""

start_id_server() {
  local dir="$1" verifier="$2" i
  shift 2
  rm -f "$dir/id-ports"
  python3 "$id_servers_dir/id_server.py" --port-file "$dir/id-ports" --verifier "$verifier" "$@" \
    </dev/null >"$dir/id-server.log" 2>&1 &
  id_server_pid=$!
  for i in $(seq 1 100); do
    [ -s "$dir/id-ports" ] && break
    if ! kill -0 "$id_server_pid" 2>/dev/null; then
      cat "$dir/id-server.log" >&2
      return 1
    fi
    sleep 0.1
  done
  [ -s "$dir/id-ports" ] || { echo "the test ID server did not start" >&2; return 1; }
  read -r ID_HTTP_PORT ID_CONTROL_PORT ID_CLOSED_PORT <"$dir/id-ports"
  export ID_HTTP_PORT ID_CONTROL_PORT ID_CLOSED_PORT
}

id_server_command() {
  local answer
  exec 8<>"/dev/tcp/127.0.0.1/$ID_CONTROL_PORT"
  printf '%s\n' "$1" >&8
  IFS= read -r answer <&8 || true
  exec 8<&-
  printf '%s\n' "$answer"
}

stop_id_server() {
  if [ -n "$id_server_pid" ]; then
    kill "$id_server_pid" 2>/dev/null || true
    wait "$id_server_pid" 2>/dev/null || true
    id_server_pid=""
  fi
}
