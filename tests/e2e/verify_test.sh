# vaneverify end to end: files signed by vanecli in binary and text mode, notarized and not, checked
# with every exit code, the quiet and JSON modes, trusted lists, several files per run, and files
# that are not signed files at all.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
setting() { run testkit settings set "$settings_key" "$@" >/dev/null; }
entropy() { python3 -c "import random; r = random.Random($1); print(''.join('%08X' % r.getrandbits(32) for _ in range(32)))"; }

sigs="$work/sigs"
mkdir -p "$sigs" "$work/notary" "$work/tmp"
id="$(run testkit genkey "$(hostpath "$sigs")" --entropy "$(entropy 11)" --from 946684800 --to 1893456000 --pass pw)"
notary="$(run testkit genkey "$(hostpath "$work/notary")" --entropy "$(entropy 12)" --from 946684800 --to 1893456000 --pass np)"
key="$(hostpath "$sigs/$id.key")"
setting UnnotaName --text "Alice Author"
setting UnnotaXInfo --text 'Main St. 1, Town'
setting TempDir --text "$(hostpath "$work/tmp/")"

sign() { run vanecli "-k$key" -ppw "$@" >/dev/null; }
verify() { capture o vaneverify "$@"; }
# verify_split ARGS...: standard output in o, standard error in e.
verify_split() {
  set +e
  o="$(run vaneverify "$@" 2>"$work/stderr")"
  status=$?
  set -e
  e="$(tr -d '\r' <"$work/stderr")"
}
json_field() { python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"; }

printf 'line one\r\nbinary \x00\x01\xff\r\n' >"$work/in.bin"
printf 'Dear reader,\r\n\r\nsome  text\twith blanks\r\n' >"$work/in.txt"
sign "$(hostpath "$work/in.bin")" "$(hostpath "$work/u.bin")"
sign -t "$(hostpath "$work/in.txt")" "$(hostpath "$work/u.txt")"
printf 'The key of Alice, serial <SERIALNUM>.\r\n' >"$work/statement.txt"
run testkit cert-issue "$(hostpath "$work/notary/$notary.key")" --pass np "$key" --to " Alice" \
  --by " Notary One" --statement "$(hostpath "$work/statement.txt")" --serial 7 --date 1000000000 \
  --out "$(hostpath "$sigs/$id.cel")" >/dev/null
sign "$(hostpath "$work/in.bin")" "$(hostpath "$work/c.bin")"
sign -t "$(hostpath "$work/in.txt")" "$(hostpath "$work/c.txt")"

# --- signed files verify with 0 and show who signed them ---
for f in u.bin u.txt c.bin c.txt; do
  verify "$(hostpath "$work/$f")"
  check "$f verifies with 0" [ "$status" -eq 0 ]
  check "$f: result line" contains "$o" "$(hostpath "$work/$f"): valid"
  check "$f: signature ID" contains "$o" "signature ID: $id, valid from Jan 01, 2000 00:00:00 GMT to Jan 01, 2030 00:00:00 GMT"
done
verify "$(hostpath "$work/u.txt")"
check "text mode named" contains "$o" ", text mode"
check "unnotarized signer shown as unconfirmed" contains "$o" "signer (not notarized, the signer's own statement): Alice Author"
check "signer information shown" contains "$o" "| Main St. 1, Town"
verify "$(hostpath "$work/c.bin")"
check "notary named with its ID" contains "$o" "notary: Notary One, notary ID $notary"
check "certificate serial" contains "$o" "certificate 7 issued Sep 09, 2001 01:46:40 GMT to Alice"
check "expanded statement" contains "$o" "| The key of Alice, serial 7."

# --- changes ---
python3 - "$work/c.bin" "$work/changed.bin" <<'PY'
import sys
d = bytearray(open(sys.argv[1], 'rb').read())
d[3] ^= 1
open(sys.argv[2], 'wb').write(d)
PY
verify "$(hostpath "$work/changed.bin")"
check "a changed byte gives 1" [ "$status" -eq 1 ]
check "names the failing check" contains "$o" "INVALID: the content was changed: the digest differs"
tr -d '\r' <"$work/c.txt" | sed 's/$/   /' >"$work/lf.txt"
verify "$(hostpath "$work/lf.txt")"
check "text file after LF conversion and trailing blanks gives 0" [ "$status" -eq 0 ]
check "its notary is still checked" contains "$o" "notary ID $notary"
tr -d '\r' <"$work/c.bin" >"$work/lf.bin"
verify "$(hostpath "$work/lf.bin")"
check "binary file after LF conversion gives 1" [ "$status" -eq 1 ]
cat "$work/u.bin" "$work/in.bin" >"$work/appended.bin"
verify "$(hostpath "$work/appended.bin")"
check "data after the signature gives 1" [ "$status" -eq 1 ]
check "and says so" contains "$o" "INVALID: data after the signature"
verify "$(hostpath "$work/in.txt")"
check "no trailer gives 2" [ "$status" -eq 2 ]
check "and says so" contains "$o" "not signed: no signature trailer"

# --- trusted lists ---
printf '# trusted people\r\n%s  # my own\n' "$id" >"$work/self.trust"
printf 'notary:%s\n' "$notary" >"$work/notary.trust"
printf '%s\n' "$notary" >"$work/notary-as-signer.trust"
printf '# nobody\n' >"$work/none.trust"
verify --trusted "$(hostpath "$work/self.trust")" "$(hostpath "$work/u.bin")"
check "listed signature ID gives 0" [ "$status" -eq 0 ]
verify --trusted "$(hostpath "$work/notary.trust")" "$(hostpath "$work/c.bin")"
check "listed notary ID gives 0" [ "$status" -eq 0 ]
verify --trusted "$(hostpath "$work/notary-as-signer.trust")" "$(hostpath "$work/c.bin")"
check "a bare ID trusts as a signer only: the notary's certificates do not count" [ "$status" -eq 3 ]
printf '\xEF\xBB\xBFnotary:%s\r\n' "$notary" >"$work/bom.trust"
verify --trusted "$(hostpath "$work/bom.trust")" "$(hostpath "$work/c.bin")"
check "a trusted list with a byte-order mark is read" [ "$status" -eq 0 ]
verify --trusted "$(hostpath "$work/notary.trust")" "$(hostpath "$work/u.bin")"
check "ID in neither list gives 3" [ "$status" -eq 3 ]
check "reported as valid, untrusted" contains "$o" "u.bin: valid, untrusted"
printf 'not an ID\n' >"$work/bad.trust"
verify --trusted "$(hostpath "$work/bad.trust")" "$(hostpath "$work/u.bin")"
check "an unreadable trusted list gives 4" [ "$status" -eq 4 ]

# --- several files: a file that does not verify decides, then 4, 2, 3; each is reported ---
verify --trusted "$(hostpath "$work/none.trust")" "$(hostpath "$work/u.bin")" "$(hostpath "$work/in.txt")" "$(hostpath "$work/c.bin")"
check "untrusted and unsigned give 2" [ "$status" -eq 2 ]
check "every file reported" [ "$(count_of "$o" ": valid, untrusted")" -eq 2 -a "$(count_of "$o" "not signed")" -eq 1 ]
verify "$(hostpath "$work/u.bin")" "$(hostpath "$work/changed.bin")" "$(hostpath "$work/in.txt")"
check "invalid and unsigned give 1" [ "$status" -eq 1 ]
verify --trusted "$(hostpath "$work/self.trust")" "$(hostpath "$work/changed.bin")" "$(hostpath "$work/c.bin")"
check "a forged file beside an untrusted one gives 1" [ "$status" -eq 1 ]
verify "$(hostpath "$work/missing.bin")" "$(hostpath "$work/changed.bin")"
check "a forged file beside a missing one gives 1" [ "$status" -eq 1 ]
verify "$(hostpath "$work/in.txt")" "$(hostpath "$work/missing.bin")"
check "a missing file beside an unsigned one gives 4" [ "$status" -eq 4 ]

# --- quiet, help, usage and read errors ---
verify -q "$(hostpath "$work/changed.bin")"
check "-q prints nothing" [ "$status" -eq 1 -a -z "$o" ]
verify --help
check "--help exits 0" [ "$status" -eq 0 ]
check "--help lists the exit codes" contains "$o" "3  valid but untrusted"
verify
check "no file is a usage error, 4" [ "$status" -eq 4 ]
verify --bogus "$(hostpath "$work/u.bin")"
check "an unknown option is a usage error, 4" [ "$status" -eq 4 ]
verify "$(hostpath "$work")"
check "a directory gives 4" [ "$status" -eq 4 ]
check "and says so" contains "$o" "vaneverify: $(hostpath "$work"): a folder, not a file"
verify "$(hostpath "$work/missing.bin")"
check "a missing file gives 4" [ "$status" -eq 4 ]
: >"$work/empty.bin"
verify "$(hostpath "$work/empty.bin")"
check "a file of 0 bytes gives 2" [ "$status" -eq 2 ]
if [ "$(id -u)" -ne 0 ]; then
  cp "$work/u.bin" "$work/locked.bin"
  chmod 000 "$work/locked.bin"
  verify "$(hostpath "$work/locked.bin")"
  check "an unreadable file gives 4" [ "$status" -eq 4 ]
fi

# --- a name outside ASCII ---
cp "$work/in.txt" "$work/prüfung é.txt"
sign -t "$(hostpath "$work/prüfung é.txt")" "$(hostpath "$work/geprüft ü.txt")"
verify "$(hostpath "$work/geprüft ü.txt")"
check "a non-ASCII name verifies" [ "$status" -eq 0 ]
check "and is reported by its name" contains "$o" "geprüft ü.txt: valid"

# --- beyond 4 GiB: a trailer after 5 GiB of content is found and read ---
truncate -s 5G "$work/big.bin"
verify -q "$(hostpath "$work/big.bin")"
check "5 GiB without a trailer gives 2" [ "$status" -eq 2 ]
python3 - "$work/u.bin" "$work/bad-signature.bin" <<'PY'
import sys
d = bytearray(open(sys.argv[1], 'rb').read())
i = d.rindex(b'==SigBlock==') + 35
d[i] = ord('1') if d[i] != ord('1') else ord('2')
open(sys.argv[2], 'wb').write(d)
PY
cat "$work/bad-signature.bin" >>"$work/big.bin"
verify "$(hostpath "$work/big.bin")"
check "its trailer is read past 4 GiB" [ "$status" -eq 1 ]
check "and its signature checked" contains "$o" "the signature does not verify under the trailer's key"
rm -f "$work/big.bin"

# --- JSON: one object per file that Python reads, for every result kind ---
verify_split --json --trusted "$(hostpath "$work/notary.trust")" "$(hostpath "$work/c.bin")" "$(hostpath "$work/u.txt")" \
  "$(hostpath "$work/changed.bin")" "$(hostpath "$work/in.txt")" "$(hostpath "$work/missing.bin")" \
  "$(hostpath "$work/geprüft ü.txt")"
check "JSON run with a changed file gives 1" [ "$status" -eq 1 ]
results="$(python3 -c '
import json, sys
for line in sys.stdin.read().splitlines():
    o = json.loads(line)
    print(o["result"], o["exitCode"], len(o.get("notaries", [])), o.get("trusted"), (o.get("signer") or {}).get("name"))
' <<<"$o")"
check "every kind parses" [ "$results" = $'valid 0 1 True None\nuntrusted 3 0 False Alice Author\ninvalid 1 0 None None\nunsigned 2 0 None None\nerror 4 0 None None\nvalid 0 1 True None' ]
first="$(head -n 1 <<<"$o")"
check "JSON names the notary" [ "$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["notaries"][0]["notaryId"])' "$first")" = "$notary" ]
check "JSON signature ID" [ "$(json_field "$first" signatureId)" = "$id" ]
check "JSON mode" [ "$(json_field "$first" mode)" = binary ]
check "JSON keeps the non-ASCII name" [ "$(json_field "$(tail -n 1 <<<"$o")" file)" = "$(hostpath "$work/geprüft ü.txt")" ]

for s in TempDir UnnotaName UnnotaXInfo SerialNumber; do run testkit settings delete "$settings_key" "$s" >/dev/null 2>&1 || true; done
# --- several files at once: the same report in the same order, the same exit code ---
many=()
for i in 1 2 3 4 5 6; do
  for f in u.bin c.txt changed.bin in.txt u.txt; do many+=("$(hostpath "$work/$f")"); done
done
verify "${many[@]}"
sequential="$o" sequential_status="$status"
verify -j 4 "${many[@]}"
check "-j 4 reports as a sequential run" [ "$o" = "$sequential" ]
check "-j 4 exits as a sequential run" [ "$status" -eq "$sequential_status" -a "$status" -eq 1 ]
verify -j 0 --json "${many[@]}"
check "-j 0 gives every file its object" [ "$(count_of "$o" '"file":')" -eq 30 ]
verify -j x "$(hostpath "$work/u.bin")"
check "-j without a number is a usage error" [ "$status" -eq 4 ]

# --- streams: verdicts on standard output, read errors on standard error ---
verify_split "$(hostpath "$work/u.bin")" "$(hostpath "$work/missing.bin")" "$(hostpath "$work/in.txt")"
check "verdicts stay on standard output" [ "$(count_of "$o" "$(hostpath "$work")")" -eq 2 ]
check "the read error is not among them" [ "$(count_of "$o" missing.bin)" -eq 0 ]
check "it goes to standard error, naming the file" [ "$e" = "vaneverify: $(hostpath "$work/missing.bin"): no such file" ]
verify_split --json "$(hostpath "$work/missing.bin")"
check "JSON keeps the error's object on standard output" contains "$o" '"result":"error"'

# --- standard input, from a file and from a pipe ---
set +e
o="$(run vaneverify - <"$work/c.txt" 2>&1)"; status=$?
set -e
check "- reads a redirected file" [ "$status" -eq 0 ]
check "and names it -" contains "$o" "-: valid"
set +e
o="$(cat "$work/c.bin" | run vaneverify --json - 2>&1)"; status=$?
set -e
check "- reads a pipe" [ "$status" -eq 0 ]
check "its notary is checked" contains "$o" "$notary"
set +e
o="$(cat "$work/changed.bin" | run vaneverify - 2>&1)"; status=$?
set -e
check "a changed file through a pipe gives 1" [ "$status" -eq 1 ]
verify --version
check "--version exits 0" [ "$status" -eq 0 ]
check "and names the program and version" [ "$o" = "vaneverify (Quorvane File Signer) 1.2" ]

finish
