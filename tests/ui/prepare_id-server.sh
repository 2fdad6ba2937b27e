# Sourced by run_gui_test.sh: a signature that really signs, in $work/user/sig, and the test ID
# server on loopback, checking requests with testkit request-verify; its ports are in
# $work/id-ports ("HTTP CONTROL CLOSED"). Then a second signature in $work/user/next and the
# directory service vaneid of the native build on loopback (its port in $work/vaneid-port, its
# outbox $work/vaneid/outbox), when that build has it, with a notary key of its own that issues the
# certificates; $work/trusted.txt names that notary for vaneverify. The servers stop when the test
# ends.
. "$QVN_SOURCE/tests/servers/id_server.sh"
. "$QVN_SOURCE/tests/servers/vaneid.sh"
trap 'stop_id_server; stop_vaneid' EXIT
mkdir -p "$work/user/sig"
entropy="$(python3 -c "print(''.join('%08X' % ((0x7F4A7C15 * (i + 11)) & 0xFFFFFFFF) for i in range(32)))")"
wine "$QVN_BIN/testkit.exe" genkey "$win\\user\\sig" --entropy "$entropy" --from 946684800 \
  --to 1893456000 --pass "submitter phrase" --time 946684800 </dev/null 2>&1 | tr -d '\r' \
  | tail -n 1 >"$work/subject.txt"
cp "$QVN_BIN/testkit.exe" "$work/"
start_id_server "$work" "wine $work/testkit.exe request-verify" --wine-paths --work "$work"
mkdir -p "$work/user/next"
wine "$QVN_BIN/testkit.exe" genkey "$win\\user\\next" --entropy "${entropy:8}${entropy:0:8}" \
  --from 946684800 --to 1893456000 --pass "submitter phrase" --time 946684800 </dev/null 2>&1 \
  | tr -d '\r' | tail -n 1 >"$work/next.txt"
cp "$QVN_BIN/vaneverify.exe" "$work/prog/"
if [ -x "${QVN_NATIVE_BIN:-}/vaneid" ]; then
  mkdir -p "$work/vaneid/notary"
  wine "$QVN_BIN/testkit.exe" genkey "$win\\vaneid\\notary" --entropy "${entropy:16}${entropy:0:16}" \
    --from 946684800 --to 1893456000 --pass "notary phrase" --time 946684800 </dev/null 2>&1 \
    | tr -d '\r' | tail -n 1 >"$work/notary.txt"
  read -r notary _ <"$work/notary.txt"
  printf 'notary phrase' >"$work/vaneid/notary.pass"
  chmod 600 "$work/vaneid/notary.pass"
  printf 'notary:%s\r\n' "$notary" >"$work/trusted.txt"
  QVN_BIN="$QVN_NATIVE_BIN" start_vaneid "$work/vaneid" "sqlite:$work/vaneid/entries.db" \
    --notary-key "$work/vaneid/notary/$notary.key" --notary-pass-file "$work/vaneid/notary.pass" &&
    echo "$VANEID_PORT" >"$work/vaneid-port"
fi
[ -s "$work/subject.txt" ] && [ -s "$work/id-ports" ] && [ -s "$work/next.txt" ]
