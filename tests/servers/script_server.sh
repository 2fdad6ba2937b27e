# Sourced by tests: starts the scripted HTTP server on loopback and stops it again.
#   start_script_server DIR  sets SERVER_HTTP_PORT, SERVER_CONTROL_PORT and SERVER_CLOSED_PORT
#   server_command LINE      sends one control line and prints the answer
#   stop_script_server       ends the server this shell started
servers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
script_server_pid=""
. "$servers_dir/server_start.sh"

start_script_server() {
  local dir="$1"
  start_server script_server_pid "$dir/ports" "$dir/server.log" "the test server" \
    python3 "$servers_dir/script_server.py" --port-file "$dir/ports" || return 1
  read -r SERVER_HTTP_PORT SERVER_CONTROL_PORT SERVER_CLOSED_PORT <"$dir/ports"
  export SERVER_HTTP_PORT SERVER_CONTROL_PORT SERVER_CLOSED_PORT
}

server_command() {
  local answer
  exec 9<>"/dev/tcp/127.0.0.1/$SERVER_CONTROL_PORT"
  printf '%s\n' "$1" >&9
  IFS= read -r answer <&9 || true
  exec 9<&-
  printf '%s\n' "$answer"
}

stop_script_server() {
  stop_server "$script_server_pid"
  script_server_pid=""
}
