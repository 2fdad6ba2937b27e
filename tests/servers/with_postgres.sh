#!/usr/bin/env bash
# with_postgres.sh PROGRAM [ARGS...]: runs a test program while a scratch PostgreSQL server is up;
# QVN_TEST_POSTGRES gives the program its libpq connection words.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/postgres.sh"
dir="$(mktemp -d "${TMPDIR:-/tmp}/qvn-postgres.XXXXXX")"
trap 'stop_postgres; rm -rf "$dir"' EXIT
start_postgres "$dir"
set +e
"$@"
status=$?
set -e
exit "$status"
