# Sourced by tests: starts the test ID server on loopback and stops it again.
#   start_id_server DIR VERIFIER [OPTIONS]  sets ID_HTTP_PORT, ID_CONTROL_PORT and ID_CLOSED_PORT;
#                                          VERIFIER is the command that checks a request file
#   id_server_command LINE                 sends one control line and prints the answer
#   stop_id_server                         ends the server this shell started
id_servers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
id_server_pid=""
. "$id_servers_dir/server_start.sh"

start_id_server() {
  local dir="$1" verifier="$2"
  shift 2
  start_server id_server_pid "$dir/id-ports" "$dir/id-server.log" "the test ID server" \
    python3 "$id_servers_dir/id_server.py" --port-file "$dir/id-ports" --verifier "$verifier" "$@" \
    || return 1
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
  stop_server "$id_server_pid"
  id_server_pid=""
}
