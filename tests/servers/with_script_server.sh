#!/usr/bin/env bash
# with_script_server.sh PROGRAM [ARGS...]: runs a test program while the scripted HTTP server is up;
# QVN_TEST_SERVER gives the program "HTTP CONTROL CLOSED" ports on 127.0.0.1.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/script_server.sh"
dir="$(mktemp -d "${TMPDIR:-/tmp}/qvn-server.XXXXXX")"
trap 'stop_script_server; rm -rf "$dir"' EXIT
start_script_server "$dir"
export QVN_TEST_SERVER="$SERVER_HTTP_PORT $SERVER_CONTROL_PORT $SERVER_CLOSED_PORT"
set +e
"$@"
status=$?
set -e
exit "$status"
