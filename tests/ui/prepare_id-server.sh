# Sourced by run_gui_test.sh: a signature that really signs, in $work/user/sig, and the test ID
# server on loopback, checking requests with testkit request-verify; its ports are in
# $work/id-ports ("HTTP CONTROL CLOSED"). The server stops when the test ends.
. "$QVN_SOURCE/tests/servers/id_server.sh"
trap stop_id_server EXIT
mkdir -p "$work/user/sig"
entropy="$(python3 -c "print(''.join('%08X' % ((0x7F4A7C15 * (i + 11)) & 0xFFFFFFFF) for i in range(32)))")"
wine "$QVN_BIN/testkit.exe" genkey "$win\\user\\sig" --entropy "$entropy" --from 946684800 \
  --to 1893456000 --pass "submitter phrase" --time 946684800 </dev/null 2>&1 | tr -d '\r' \
  | tail -n 1 >"$work/subject.txt"
cp "$QVN_BIN/testkit.exe" "$work/"
start_id_server "$work" "wine $work/testkit.exe request-verify" --wine-paths --work "$work"
[ -s "$work/subject.txt" ] && [ -s "$work/id-ports" ]
