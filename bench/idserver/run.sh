#!/usr/bin/env bash
# The directory service under load: 64 clients register real signatures (ADD, then CONFIRM with the
# mailed numbers) and look them up, against vaneid on SQLite and on PostgreSQL, then two vaneid
# processes on one PostgreSQL. Each figure is printed beside its target on this machine.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bin="${QVN_BENCH_BIN:-$top/build/bench/bin}"
export QVN_BIN="$bin"
. "$top/tests/servers/vaneid.sh"
. "$top/tests/servers/postgres.sh"
requests="${QVN_BENCH_ID_REQUESTS:-20000}"
keys="${QVN_BENCH_ID_KEYS:-256}"
work="$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench-id.XXXXXX")"
second=""
cleanup() {
  [ -n "$second" ] && kill "$second" 2>/dev/null && wait "$second" 2>/dev/null
  stop_vaneid
  stop_postgres
  rm -rf "$work"
}
trap cleanup EXIT

# ratio LINE PHASE TARGET: the requests a second of PHASE in LINE against TARGET.
ratio() {
  local rate
  rate="$(grep "^$2 " <<<"$1" | sed 's/.* \([0-9.]*\) requests\/s.*/\1/')"
  python3 -c "print(f'  $2: {float($rate):.0f}/s against the target $3/s: ratio {float($rate)/$3:.2f}')"
}

run_load() {
  "$bin/idserver_load" --port "$1" --outbox "$2" --keys "$keys" --requests "$requests" \
    --clients 64 --lookups "$requests"
}

echo "cores: $(nproc)"
mkdir -p "$work/lite"
start_vaneid "$work/lite" "sqlite:$work/lite/entries.db" --requests-per-minute 0 --threads 64
echo "-- SQLite"
out="$(run_load "$VANEID_PORT" "$work/lite/outbox" 2>&1 || true)"
echo "$out"
stop_vaneid

start_postgres "$work"
mkdir -p "$work/pg"
start_vaneid "$work/pg" "$QVN_TEST_POSTGRES_URL" --requests-per-minute 0 --threads 64
echo "-- PostgreSQL, one vaneid"
one="$(run_load "$VANEID_PORT" "$work/pg/outbox" 2>&1 || true)"
echo "$one"
ratio "$one" ADD 2000
ratio "$one" lookup 20000

# A second front end on the same database and outbox.
mkdir -p "$work/pg2/outbox"
stop_vaneid
start_vaneid "$work/pg2" "$QVN_TEST_POSTGRES_URL" --requests-per-minute 0 --threads 64
"$bin/vaneid" serve --listen 127.0.0.1:0 --database "$QVN_TEST_POSTGRES_URL" --outbox "$work/pg2/outbox" \
  --port-file "$work/pg2/second-port" --requests-per-minute 0 --threads 64 2>"$work/pg2/second.log" &
second=$!
for _ in $(seq 1 100); do [ -s "$work/pg2/second-port" ] && break; sleep 0.1; done
echo "-- PostgreSQL, two vaneid"
two="$("$bin/idserver_load" --port "$VANEID_PORT,$(cat "$work/pg2/second-port")" \
  --outbox "$work/pg2/outbox" --keys "$keys" --requests "$requests" --clients 64 \
  --lookups "$requests" --date 100000 2>&1 || true)"
echo "$two"
for phase in ADD lookup; do
  a="$(grep "^$phase " <<<"$one" | sed 's/.* \([0-9.]*\) requests\/s.*/\1/')"
  b="$(grep "^$phase " <<<"$two" | sed 's/.* \([0-9.]*\) requests\/s.*/\1/')"
  python3 -c "print(f'  two processes, $phase: {float($b)/float($a):.2f} x one (target 1.7)')"
done
