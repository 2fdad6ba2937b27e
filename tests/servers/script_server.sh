# Sourced by tests: starts the scripted HTTP server on loopback and stops it again.
#   start_script_server DIR  sets SERVER_HTTP_PORT, SERVER_CONTROL_PORT and SERVER_CLOSED_PORT
#   server_command LINE      sends one control line and prints the answer
#   stop_script_server       ends the server this shell started
servers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
script_server_pid=""

start_script_server() {
  local dir="$1" i
  rm -f "$dir/ports"
  python3 "$servers_dir/script_server.py" --port-file "$dir/ports" </dev/null >"$dir/server.log" 2>&1 &
  script_server_pid=$!
  for i in $(seq 1 100); do
    [ -s "$dir/ports" ] && break
    if ! kill -0 "$script_server_pid" 2>/dev/null; then
      cat "$dir/server.log" >&2
      return 1
    fi
    sleep 0.1
  done
  [ -s "$dir/ports" ] || { echo "the test server did not start" >&2; return 1; }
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
  if [ -n "$script_server_pid" ]; then
    kill "$script_server_pid" 2>/dev/null || true
    wait "$script_server_pid" 2>/dev/null || true
    script_server_pid=""
  fi
}
