# vaneverify --lookup against fault servers on loopback (garbage, 404, a very slow answer, a body of
# 100 MB, well-formed answers of every state), and --revoked with lists signed by a test notary,
# the maker's notary replaced by a test one.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$QVN_SOURCE/tests/servers/script_server.sh"
trap 'stop_script_server; rm -rf "$work"' EXIT

mkdir -p "$work/tmp"
key_id="$(make_key "$work/signer.key" pw 31)"
notary_id="$(make_key "$work/notary.key" np 32)"
other_id="$(make_key "$work/other.key" op 33)"
settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
run testkit settings set "$settings_key" TempDir --text "$(hostpath "$work/tmp/")" >/dev/null
printf 'signed for the lookup\r\n' >"$work/in.bin"
run vanecli "-k$(hostpath "$work/signer.key")" -ppw "$(hostpath "$work/in.bin")" "$(hostpath "$work/signed.bin")" >/dev/null
signed="$(hostpath "$work/signed.bin")"
run testkit settings delete "$settings_key" TempDir >/dev/null 2>&1 || true

start_script_server "$work"
url="http://127.0.0.1:$SERVER_HTTP_PORT"
# answer STEPS-AS-PYTHON: queues the next connection's answer.
answer() { server_command "SCRIPT $(python3 -c "import json; print(json.dumps($1))")" >/dev/null; }
http() { printf '[{"send": "HTTP/1.0 %s\\r\\nContent-Type: application/json\\r\\n\\r\\n" + %s}]' "$1" "$2"; }
verify() { capture o vaneverify "$@"; }

# --- well-formed answers ---
answer "$(http '200 OK' "'{\"id\": \"$key_id\", \"state\": \"confirmed\", \"name\": \"Alice Author\", \"signed_files\": 2}'")"
verify --lookup "$url" "$signed"
check "confirmed: 0" [ "$status" -eq 0 ]
check "and says so" contains "$o" "directory: confirmed (Alice Author)"
check "the request asks for the ID" contains "$(server_command LAST)" "$(printf 'GET /id/%s HTTP/1.0\r\n' "$key_id" | od -An -tx1 | tr -d ' \n')"
answer "$(http '200 OK' "'{\"id\": \"$key_id\", \"state\": \"revoked\", \"revoked_at\": 1000000000}'")"
verify --lookup "$url" "$signed"
check "revoked before signing: 1" [ "$status" -eq 1 ]
check "with the revocation time" contains "$o" "INVALID: the signature ID was revoked on Sep 09, 2001 01:46:40 GMT, before the file was signed"
answer "$(http '200 OK' "'{\"id\": \"$key_id\", \"state\": \"revoked\", \"revoked_at\": 2100000000}'")"
verify --lookup "$url" "$signed"
check "revoked after signing: 0" [ "$status" -eq 0 ]
check "with a note" contains "$o" "note: the signature ID was revoked on Jul 18, 2036"
answer "$(http '200 OK' "'{\"id\": \"$key_id\", \"state\": \"pending\"}'")"
verify --lookup "$url" "$signed"
check "pending: reported, 0" [ "$status" -eq 0 ]
check "pending named" contains "$o" "listed, not confirmed (state pending)"
answer "$(http '404 Not Found' "'no such ID'")"
verify --lookup "$url" "$signed"
check "unknown: 0" [ "$status" -eq 0 ]
check "unknown named" contains "$o" "directory: not known to the directory"
answer "$(http '200 OK' "'{\"id\": \"$key_id\", \"state\": \"confirmed\", \"name\": \"A\"}'")"
QVN_LOOKUP_URL="$url" capture o vaneverify --json --lookup "$signed"
check "the URL from the environment, JSON with the lookup" [ "$(python3 -c 'import json, sys; o = json.loads(sys.argv[1]); print(o["lookup"]["state"], o["lookup"]["name"])' "$o")" = "confirmed A" ]

# --- faults: the directory is not asked, a note, exit unchanged; with --require-lookup 4 ---
answer "[{'send': 'garbage, not HTTP at all\\r\\n\\r\\n'}]"
verify --lookup "$url" "$signed"
check "garbage: 0" [ "$status" -eq 0 ]
check "garbage: a note" contains "$o" "directory: not asked: the directory's answer is not HTTP"
answer "[{'send': 'garbage\\r\\n\\r\\n'}]"
verify --lookup "$url" --require-lookup "$signed"
check "garbage with --require-lookup: 4" [ "$status" -eq 4 ]
check "and the verdict says so" contains "$o" "valid, but not looked up"
answer "[{'send': 'HTTP/1.0 200 OK\r\n\r\n{\"pad\": \"'}, {'send': 'x' * 1024, 'times': 100 << 10}]"
verify --lookup "$url" --require-lookup "$signed"
check "a body of 100 MB is refused unread: 4" [ "$status" -eq 4 ]
check "as too large" contains "$o" "the directory's answer is too large"
answer "[{'hold': 30000}]"
start="$(date +%s)"
verify --lookup "$url" "$signed"
took=$(($(date +%s) - start))
check "a silent directory: 0" [ "$status" -eq 0 ]
check "given up after the stated time" contains "$o" "the directory gave no complete answer within 10 seconds"
check "within about 10 seconds ($took)" [ "$took" -ge 9 -a "$took" -le 20 ]
verify --lookup "http://127.0.0.1:$SERVER_CLOSED_PORT" --require-lookup "$signed"
check "nothing listening with --require-lookup: 4" [ "$status" -eq 4 ]
check "cannot be reached" contains "$o" "cannot be reached"
verify --require-lookup "$signed"
check "--require-lookup without --lookup is a usage error" [ "$status" -eq 4 ]
check "named" contains "$o" "--require-lookup needs --lookup"

# --- the revocation list, checked offline ---
# notary_key_entry KEYFILE PASS: the key's public half as a trusted list's notary-key line.
notary_key_entry() {
  run testkit keyfile-read "$(hostpath "$1")" --pass "$2" | python3 -c '
import re, sys
text = sys.stdin.read()
m = re.search(r"modulus:\s*((?:[0-9A-F]{8}\s*){32})", text)
v = re.search(r"validFrom:\s*(-?\d+).*?validTo:\s*(-?\d+)", text, re.S)
words = m.group(1).split()
print("notary-key:" + " ".join(words + ["%08X" % (int(v.group(1)) & 0xFFFFFFFF), "%08X" % (int(v.group(2)) & 0xFFFFFFFF)]))'
}
notary_key_entry "$work/notary.key" np >"$work/notary.trust"
check "the test notary's key line names its ID" [ -s "$work/notary.trust" ]
printf '%s 1000000000\n' "$key_id" >"$work/early.entries"
printf '%s 2100000000\n' "$key_id" >"$work/late.entries"
printf '%s 1000000000\n' "$other_id" >"$work/others.entries"
list() { run testkit revoked-list "$(hostpath "$work/$1.key")" --pass "$2" --issued 1700000000 --entries "$(hostpath "$work/$3.entries")" --out "$(hostpath "$work/$4")" >/dev/null; }
list notary np early early.txt
list notary np late late.txt
list notary np others others.txt
list other op early foreign.txt
trusted="$(hostpath "$work/notary.trust")"
verify --trusted "$trusted" --revoked "$(hostpath "$work/early.txt")" "$signed"
check "revoked before signing by the list: 1" [ "$status" -eq 1 ]
check "with its time" contains "$o" "revoked on Sep 09, 2001 01:46:40 GMT, before the file was signed (the revocation list)"
verify --trusted "$trusted" --revoked "$(hostpath "$work/late.txt")" "$signed"
check "revoked after signing by the list: valid (untrusted: a signer the list does not name)" [ "$status" -eq 3 ]
check "with a note" contains "$o" "after the file was signed (the revocation list)"
verify --trusted "$trusted" --revoked "$(hostpath "$work/others.txt")" "$signed"
check "a list that does not name the ID changes nothing" [ "$status" -eq 3 ]
verify --trusted "$trusted" --revoked "$(hostpath "$work/foreign.txt")" "$signed"
check "a list signed by another key: 4" [ "$status" -eq 4 ]
check "named" contains "$o" "does not verify with the key of a trusted notary or the maker's notary"
python3 - "$work/early.txt" "$work/changed.txt" <<'PY'
import sys
d = bytearray(open(sys.argv[1], 'rb').read())
i = d.index(b'1000000000')
d[i] = ord('2')
open(sys.argv[2], 'wb').write(d)
PY
verify --trusted "$trusted" --revoked "$(hostpath "$work/changed.txt")" "$signed"
check "a changed byte in the list: 4" [ "$status" -eq 4 ]
verify --revoked "$(hostpath "$work/early.txt")" "$signed"
check "without --trusted the built-in maker's notary does not know the test notary: 4" [ "$status" -eq 4 ]
QVN_MAKER_NOTARY_FILE="$(hostpath "$work/notary.trust")" capture o vaneverify --revoked "$(hostpath "$work/early.txt")" "$signed"
check "the maker's notary replaced by the test notary checks the list: 1" [ "$status" -eq 1 ]
check "the maker's notary file ships beside the programs" [ -s "$QVN_BIN/maker-notary.txt" ]
verify --trusted "$(hostpath "$QVN_BIN/maker-notary.txt")" "$signed"
check "and reads as a trusted list (the maker's notary did not certify this key: 3)" [ "$status" -eq 3 ]

finish
