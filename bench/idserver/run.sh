#!/usr/bin/env bash
# The directory service under load: 64 clients register real signatures (ADD, then CONFIRM with the
# mailed numbers) and look them up, against vaneid on SQLite and on PostgreSQL using every
# processor, then one and two vaneid processes on one PostgreSQL, each vaneid on two processors of
# its own. Each figure is printed beside its target on this machine.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bin="${QVN_BENCH_BIN:-$top/build/bench/bin}"
export QVN_BIN="$bin"
. "$top/tests/servers/vaneid.sh"
. "$top/tests/servers/postgres.sh"
requests="${QVN_BENCH_ID_REQUESTS:-20000}"
keys="${QVN_BENCH_ID_KEYS:-256}"
work="$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench-id.XXXXXX")"
mail="$(mktemp -d /dev/shm/qvn-bench-id.XXXXXX)"
fronts=()
cleanup() {
  for p in "${fronts[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  stop_vaneid
  stop_postgres
  rm -rf "$work" "$mail"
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

# One front end against two when the front end's processor is what limits. Each vaneid runs on a
# processor of its own (taskset) with a thread for each of its 64 clients, so none of its
# connections waits for a thread. PostgreSQL and the load client get six processors each, more
# than they use (the client prints the cores it kept busy), and the mail goes to an outbox in
# memory, as front ends sharing a database would hand it to a relay: so neither the database, the
# client nor the disk is the limit, and each vaneid prints how busy it kept its processor. Every
# client keeps to one front end; each measurement starts on an empty database of its own.
front_cpus=(1 2)
pg_cpus=3-8
client_cpus=9-14
front_clients=64
pin_postgres() {
  local postmaster
  postmaster="$(head -n 1 "$pg_data/postmaster.pid")"
  # Backends forked later inherit the postmaster's processors.
  for p in "$postmaster" $(pgrep -P "$postmaster"); do taskset -a -cp "$pg_cpus" "$p" >/dev/null; done
}
fresh_database() {  # NAME: sets database to its URL
  psql -q "$QVN_TEST_POSTGRES_URL" -c "CREATE DATABASE $1" >/dev/null
  database="${QVN_TEST_POSTGRES_URL%/*}/$1"
}
start_front() {  # DIR CPUS OUTBOX: a pinned vaneid on $database; its port in DIR/port
  mkdir -p "$1" "$3"
  taskset -c "$2" "$bin/vaneid" serve --listen 127.0.0.1:0 --database "$database" \
    --outbox "$3" --port-file "$1/port" --requests-per-minute 0 \
    --threads "$front_clients" 2>"$1/vaneid.log" &
  fronts+=($!)
  for _ in $(seq 1 100); do [ -s "$1/port" ] && break; sleep 0.1; done
}
stop_fronts() {
  for p in "${fronts[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  fronts=()
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
postgres_ticks() {  # of the postmaster and every process it runs
  local postmaster total=0
  postmaster="$(head -n 1 "$pg_data/postmaster.pid")"
  for p in "$postmaster" $(pgrep -P "$postmaster"); do
    total=$((total + $(cpu_ticks "$p" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
# pinned_load OUTBOX PORTS: the load of $front_clients clients a front end, then how busy each
# front end kept its processor, and PostgreSQL its processors, over the timed phases.
pinned_load() {
  local before=() i out
  for p in "${fronts[@]}"; do before+=("$(cpu_ticks "$p")"); done
  before+=("$(postgres_ticks)")
  out="$(taskset -c "$client_cpus" "$bin/idserver_load" --port "$2" --outbox "$1" --keys "$keys" \
    --requests "$requests" --clients $((${#fronts[@]} * front_clients)) --lookups "$requests" \
    2>&1 || true)"
  echo "$out"
  local after=()
  for p in "${fronts[@]}"; do after+=("$(cpu_ticks "$p")"); done
  after+=("$(postgres_ticks)")
  python3 - "$out" "$(getconf CLK_TCK)" "${before[*]}" "${after[*]}" <<'PY'
import re, sys
out, hz = sys.argv[1], int(sys.argv[2])
before, after = [list(map(int, a.split())) for a in sys.argv[3:5]]
timed = sum(float(n) / float(r) for n, r in
            re.findall(r"^\S+\s+(\d+) requests,.*?([0-9.]+) requests/s", out, re.M))
busy = [(a - b) / hz / timed for a, b in zip(after, before)]
for i, b in enumerate(busy[:-1]):
    print(f"  vaneid {i}: busy {b:.2f} of its processor over the timed phases")
print(f"  PostgreSQL: busy {busy[-1]:.2f} of its 6 processors")
PY
}
stop_vaneid
available="$(python3 -c 'import os; print(len(os.sched_getaffinity(0)))')"
if [ "$available" -lt 15 ]; then
  echo "-- one vaneid against two, each on a processor of its own: needs processors 0-14," \
    "this shell may use $available; skipped"
  exit 0
fi
pin_postgres
echo "-- PostgreSQL, a vaneid on processor ${front_cpus[0]} (the second on ${front_cpus[1]})," \
  "$front_clients clients each, PostgreSQL on $pg_cpus, the load client on $client_cpus," \
  "mail into memory"
fresh_database one_front
start_front "$work/cpu1" "${front_cpus[0]}" "$mail/one"
echo "-- one vaneid"
one="$(pinned_load "$mail/one" "$(cat "$work/cpu1/port")")"
echo "$one"
stop_fronts
# Both front ends mail into one outbox, where the load client reads the numbers.
fresh_database two_fronts
start_front "$work/cpu2/a" "${front_cpus[0]}" "$mail/two"
start_front "$work/cpu2/b" "${front_cpus[1]}" "$mail/two"
echo "-- two vaneid"
two="$(pinned_load "$mail/two" "$(cat "$work/cpu2/a/port"),$(cat "$work/cpu2/b/port")")"
echo "$two"
stop_fronts
for phase in ADD lookup; do
  a="$(grep "^$phase " <<<"$one" | sed 's/.* \([0-9.]*\) requests\/s.*/\1/')"
  b="$(grep "^$phase " <<<"$two" | sed 's/.* \([0-9.]*\) requests\/s.*/\1/')"
  python3 -c "print(f'  two processes, $phase: {float($b)/float($a):.2f} x one (target 1.7)')"
done
