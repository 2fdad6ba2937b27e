# vaneverify --lookup against the real directory service: a signature registered and confirmed in
# vaneid is reported confirmed; once revoked, a file signed before keeps its signature with a note
# and one signed after does not verify. The directory's signed revocation list, as vaneid serves it,
# is what vaneverify --revoked checks offline.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$QVN_SOURCE/tests/servers/vaneid.sh"
settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
clear_settings() {
  local v
  for v in IdSubmitUrl IdSubmitPort TempDir; do
    run testkit settings delete "$settings_key" "$v" >/dev/null 2>&1 || true
  done
}
trap 'stop_vaneid; clear_settings; rm -rf "$work"' EXIT

# The directory's notary signs its revocation list; the pass phrase comes from a file only its
# owner reads.
notary_id="$(make_key "$work/notary.key" "notary phrase" 42)"
printf 'notary phrase' >"$work/notary.pass"
chmod 600 "$work/notary.pass"
start_vaneid "$work" "sqlite:$work/entries.db" --notary-key "$work/notary.key" \
  --notary-pass-file "$work/notary.pass"
run testkit settings set "$settings_key" IdSubmitUrl --text "http://127.0.0.1/cgi-bin/submitid.cgi" >/dev/null
run testkit settings set "$settings_key" IdSubmitPort --number "$VANEID_PORT" >/dev/null
mkdir -p "$work/sig" "$work/tmp"
run testkit settings set "$settings_key" TempDir --text "$work/tmp/" >/dev/null
pass="phrase of the signer"
id="$(make_key "$work/key.key" "$pass" 41)"
mv "$work/key.key" "$work/sig/$id.key"
printf 'public\r\n' >"$work/sig/$id.txt"
cp "$work/sig/$id.key" "$work/signer.key"
submit() { capture o testkit id-submit "$work/sig/" --id "$id" --pass "$pass" "$@"; }
# The revocation moves the key into the revoked folder; the signer keeps a copy to sign with.
sign() { run vanecli "-k$work/signer.key" "-p$pass" "$work/in.txt" "$work/$1" >/dev/null; }
url="http://127.0.0.1:$VANEID_PORT"

submit --action add --name "Ann Author" --email ann@example.org
mail="$(ls "$work"/outbox/*.eml | head -n 1)"
n1="$(sed -n 's/^Conf\. #1: \([0-9A-F]\{8\}\)\r$/\1/p' "$mail")"
n2="$(sed -n 's/^Conf\. #2: \([0-9A-F]\{8\}\)\r$/\1/p' "$mail")"
printf 'a file for the directory\r\n' >"$work/in.txt"
sign before.txt
capture o vaneverify --lookup "$url" "$work/before.txt"
check "pending at the directory: reported as unknown, 0" [ "$status" -eq 0 ]
check "unknown named" contains "$o" "directory: not known to the directory"
submit --action confirm --conf1 "$n1" --conf2 "$n2"
capture o vaneverify --lookup "$url" --require-lookup "$work/before.txt"
check "confirmed: 0" [ "$status" -eq 0 ]
check "with the registered name" contains "$o" "directory: confirmed (Ann Author)"
sleep 1
submit --action revoke
check "revoked at the directory" contains "$o" "has been revoked"
sign after.txt
capture o vaneverify --lookup "$url" "$work/before.txt"
check "signed before the revocation: 0" [ "$status" -eq 0 ]
check "with a note" contains "$o" "after the file was signed (the directory)"
capture o vaneverify --lookup "$url" "$work/before.txt" "$work/after.txt"
check "signed after the revocation: 1" [ "$status" -eq 1 ]
check "naming the revocation" contains "$o" "after.txt: INVALID: the signature ID was revoked on"

# The signed list, fetched as a recipient would, checked offline against the directory's notary.
python3 -c 'import sys, urllib.request; open(sys.argv[2], "wb").write(urllib.request.urlopen(sys.argv[1]).read())' \
  "$url/revoked.txt" "$work/revoked.txt"
check "the list names the revoked ID" grep -q "^$id " "$work/revoked.txt"
run testkit keyfile-read "$(hostpath "$work/notary.key")" --pass "notary phrase" | python3 -c '
import re, sys
text = sys.stdin.read()
m = re.search(r"modulus:\s*((?:[0-9A-F]{8}\s*){32})", text)
v = re.search(r"validFrom:\s*(-?\d+).*?validTo:\s*(-?\d+)", text, re.S)
words = m.group(1).split() + ["%08X" % (int(v.group(i)) & 0xFFFFFFFF) for i in (1, 2)]
print("notary-key:" + " ".join(words))' >"$work/notary.trust"
trusted=(--trusted "$(hostpath "$work/notary.trust")")
capture o vaneverify "${trusted[@]}" --revoked "$(hostpath "$work/revoked.txt")" \
  "$(hostpath "$work/before.txt")" "$(hostpath "$work/after.txt")"
check "offline: the file signed after the revocation does not verify: 1" [ "$status" -eq 1 ]
check "offline: named by the list" contains "$o" "before the file was signed (the revocation list)"
python3 - "$work/revoked.txt" "$work/changed.txt" <<'PY'
import sys
d = bytearray(open(sys.argv[1], 'rb').read())
d[d.index(b'-----Signed Above-----') - 3] ^= 1
open(sys.argv[2], 'wb').write(d)
PY
capture o vaneverify "${trusted[@]}" --revoked "$(hostpath "$work/changed.txt")" \
  "$(hostpath "$work/before.txt")"
check "a changed byte in the served list: 4" [ "$status" -eq 4 ]
finish
