# Sourced by tests: a PostgreSQL server of Debian's package in a scratch folder, on a private port
# of 127.0.0.1 and a Unix socket in that folder, run as the unprivileged test user (PostgreSQL
# refuses root).
#   start_postgres DIR  sets QVN_TEST_POSTGRES (libpq connection words without dbname) and
#                       QVN_TEST_POSTGRES_URL (postgresql://... of the database "postgres")
#   stop_postgres       stops it (fast shutdown) and waits
pg_servers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
pg_bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
pg_data=""
pg_as=()

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_postgres() {
  local dir="$1" port
  [ -x "$pg_bin/initdb" ] || { echo "PostgreSQL is not installed (scripts/install-deps.sh)" >&2; return 1; }
  mkdir -p "$dir/pg-socket"
  if [ "$(id -u)" -eq 0 ]; then
    local user
    user="$(bash "$pg_servers_dir/../../scripts/test-user.sh")"
    chown "$user" "$dir" "$dir/pg-socket"
    chmod 755 "$dir"
    pg_as=(runuser -u "$user" --)
  fi
  pg_data="$dir/pg-data"
  "${pg_as[@]}" "$pg_bin/initdb" -D "$pg_data" -U postgres --auth=trust -E UTF8 --no-sync \
    >"$dir/pg-init.log" 2>&1 || { cat "$dir/pg-init.log" >&2; return 1; }
  port="$(free_port)"
  "${pg_as[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -l "$dir/pg.log" -w -t 60 \
    -o "-p $port -k $dir/pg-socket -c listen_addresses=127.0.0.1 -c max_connections=300 -c fsync=on" \
    start >/dev/null || { cat "$dir/pg.log" >&2; return 1; }
  QVN_TEST_POSTGRES="host=$dir/pg-socket port=$port user=postgres"
  QVN_TEST_POSTGRES_URL="postgresql://postgres@127.0.0.1:$port/postgres"
  QVN_TEST_POSTGRES_PORT="$port"
  export QVN_TEST_POSTGRES QVN_TEST_POSTGRES_URL QVN_TEST_POSTGRES_PORT
}

# Stops it and starts it again on the same port, for the fault tests.
pause_postgres() { "${pg_as[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -m fast -w stop >/dev/null; }
resume_postgres() {
  "${pg_as[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -l "$pg_data/../pg.log" -w -t 60 \
    -o "-p $QVN_TEST_POSTGRES_PORT -k $pg_data/../pg-socket -c listen_addresses=127.0.0.1 -c max_connections=300" \
    start >/dev/null
}

stop_postgres() {
  if [ -n "$pg_data" ] && [ -d "$pg_data" ]; then
    "${pg_as[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  pg_data=""
}
