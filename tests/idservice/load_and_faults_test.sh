# vaneid under load and faults, with small numbers: concurrent clients on SQLite and PostgreSQL;
# kill -9 during the load keeps every acknowledged submission; PostgreSQL stopped gives 503 and
# vaneid recovers by itself; a full disk under the SQLite file gives 503 and the file still opens.
. "$QVN_SOURCE/tests/e2e/lib.sh"
. "$QVN_SOURCE/tests/servers/vaneid.sh"
. "$QVN_SOURCE/tests/servers/postgres.sh"
small=""
cleanup() {
  stop_vaneid
  stop_postgres
  [ -n "$small" ] && umount "$small" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
load() { "$QVN_BIN/idserver_load" --port "$VANEID_PORT" --outbox "$1/outbox" "${@:2}"; }
post() { curl -s -m 10 -o /dev/null -w '%{http_code}' --data-binary "@$1" "http://127.0.0.1:$VANEID_PORT/cgi-bin/submitid.cgi"; }
small_load=(--keys 8 --requests 64 --clients 8 --lookups 200)

mkdir -p "$work/lite"
start_vaneid "$work/lite" "sqlite:$work/lite/entries.db"
capture o idserver_load --port "$VANEID_PORT" --outbox "$work/lite/outbox" "${small_load[@]}"
check "SQLite: every request answered 200, every ADD mailed" [ "$status" = 0 ]
echo "$o"
stop_vaneid

start_postgres "$work"
mkdir -p "$work/pg"
start_vaneid "$work/pg" "$QVN_TEST_POSTGRES_URL"
capture o idserver_load --port "$VANEID_PORT" --outbox "$work/pg/outbox" "${small_load[@]}"
check "PostgreSQL: every request answered 200, every ADD mailed" [ "$status" = 0 ]
echo "$o"

# The database stopped under a stream of submissions, then started again.
"$QVN_BIN/idserver_load" --write-add "$work/add.body"
: >"$work/codes"
( for i in $(seq 1 40); do post "$work/add.body" >>"$work/codes"; echo >>"$work/codes"; sleep 0.1; done ) &
stream=$!
sleep 1
pause_postgres
sleep 1.5
resume_postgres
wait "$stream"
codes="$(sort "$work/codes" | uniq -c | tr '\n' ' ')"
echo "codes while the database was away: $codes"
check "PostgreSQL stopped: 503, never a hang or a dropped connection" \
  contains "$codes" " 503" && ! grep -qv '^\(200\|503\)$' "$work/codes"
check "PostgreSQL back: vaneid recovers by itself" [ "$(tail -n 1 "$work/codes")" = 200 ]
check "vaneid is still running" kill -0 "$VANEID_PID"
stop_vaneid

# kill -9 in the middle of the load; what was acknowledged is there after the restart.
mkdir -p "$work/killed"
start_vaneid "$work/killed" "sqlite:$work/killed/entries.db"
load "$work/killed" --keys 16 --requests 320 --clients 16 --lookups 10 \
  --acknowledged "$work/acknowledged" >/dev/null 2>&1 &
loader=$!
sleep 1.5
kill -9 "$VANEID_PID"
wait "$VANEID_PID" 2>/dev/null || true
VANEID_PID=""
wait "$loader" 2>/dev/null || true
start_vaneid "$work/killed" "sqlite:$work/killed/entries.db"
missing=0
while read -r id date; do
  kept="$(sqlite3 "$work/killed/entries.db" "SELECT newest_date >= $date FROM entries WHERE id = '$id'")"
  [ "$kept" = 1 ] || missing=$((missing + 1))
done <"$work/acknowledged"
check "kill -9: $(wc -l <"$work/acknowledged") acknowledged, none lost" \
  [ -s "$work/acknowledged" ] && [ "$missing" = 0 ]
check "kill -9: one row an ID" \
  [ "$(sqlite3 "$work/killed/entries.db" "SELECT COUNT(*) = COUNT(DISTINCT id) FROM entries")" = 1 ]
stop_vaneid

# A full disk under the SQLite file (a small tmpfs; mounting needs root).
if [ "$(id -u)" = 0 ]; then
  small="$work/small"
  mkdir -p "$small"
  mount -t tmpfs -o size=1m tmpfs "$small"
  mkdir -p "$small/outbox"
  start_vaneid "$small" "sqlite:$small/entries.db"
  "$QVN_BIN/idserver_load" --write-add "$work/add1.body" --date 1
  "$QVN_BIN/idserver_load" --write-add "$work/add2.body" --date 2
  check "full disk: first an ADD is stored" [ "$(post "$work/add1.body")" = 200 ]
  dd if=/dev/zero of="$small/filler" bs=4k >/dev/null 2>&1 || true
  check "full disk: 503" [ "$(post "$work/add2.body")" = 503 ]
  rm -f "$small/filler"
  check "space again: the same ADD is stored" [ "$(post "$work/add2.body")" = 200 ]
  stop_vaneid
  check "the database still opens and is whole" \
    [ "$(sqlite3 "$small/entries.db" "PRAGMA integrity_check")" = ok ]
else
  echo "skipped - full disk: mounting a small file system needs root"
fi
finish
