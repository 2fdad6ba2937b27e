# The notarization request that testkit request writes from a real key: its text byte for byte,
# and its signature as a notary checks it.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The program's output as bytes (run drops the CRs of Windows line ends).
raw_run() {
  local program="$1"
  shift
  if [ -n "$QVN_RUN" ]; then "$QVN_RUN" "$QVN_BIN/$program$QVN_EXE" "$@"; else "$QVN_BIN/$program$QVN_EXE" "$@"; fi
}

from=946684800   # Jan 01, 2000
to=1893456000    # Jan 01, 2030
now=1700000000
pass="a phrase of mine"
entropy="$(python3 -c 'print("".join("%08X" % (0x9E3779B9 * (i + 1) & 0xFFFFFFFF) for i in range(32)))')"
id="$(run testkit genkey "$(hostpath "$work")" --entropy "$entropy" --from $from --to $to --pass "$pass" --time $from)"
key="$(hostpath "$work/$id.key")"
modulus="$(run testkit keyfile-read "$key" --pass "$pass" | sed -n 's/^modulus: //p')"

printf 'Address:\r\n1 Harbour Road\r\nPhone: 555 0100  Fax: 555 0101\r\n' >"$work/other"
printf '#Information for QVN ID Server#\r\n$Action: ADD\r\n$Comments:\r\n\r\n' >"$work/extra"
: >"$work/empty"

request() { # OTHER EXTRA: the request for the two text files
  raw_run testkit request "$key" --pass "$pass" --now $now --notary "Brantoval Digital Notary" \
    --mailbox notary@brantoval.example --requester "Ann Author" --email ann@example.org \
    --name "Ann Author" --other "$(hostpath "$1")" --extra "$(hostpath "$2")"
}
request "$work/other" "$work/extra" >"$work/request.txt"

# The expected text of lines 1 to 20 and the shape of lines 21 and 22, written out independently.
expect_text() { # REQUEST OTHER EXTRA
  python3 - "$1" "$2" "$3" "$id" "$modulus" "$pass" $now $from $to <<'PY'
import hashlib, re, sys, time
path, other, extra, sid, modulus, phrase = sys.argv[1:7]
now, vfrom, vto = (int(v) for v in sys.argv[7:10])
t = lambda s: time.strftime("%b %d, %Y %H:%M:%S GMT", time.gmtime(s))
words = modulus.split()
check = hashlib.md5(phrase.encode().ljust(256, b"\0")).digest()[8:16].hex().upper()
lines = ["-----Quorvane: Request for Digital Certificate-----", "Date: " + t(now),
         "Submit to: Brantoval Digital Notary", "Email Address: notary@brantoval.example",
         "Requested by: Ann Author", "Please send certificate by Email to:", "ann@example.org",
         "-----Identity information to be notarized-----", "Name:Ann Author"]
text = "".join(l + "\r\n" for l in lines) + open(other, newline="").read() + "\r\n"
lines = ["-----Public Key information-----", "ID=" + sid, "Valid From: " + t(vfrom),
         "        To: " + t(vto), "Public key:"] + [" ".join(words[i:i + 8]) for i in (0, 8, 16, 24)]
lines.append("%08X %08X %s %s" % (vfrom, vto, check[:8], check[8:]))
lines.append("-----Extra information NOT to include in certificate-----")
text += "".join(l + "\r\n" for l in lines) + open(extra, newline="").read() + "\r\n"
text += "-----Signed Above-----\r\n"
got = open(path, "rb").read().decode("latin-1")
if not got.startswith(text):
    sys.exit("lines 1 to 20 differ:\n%r\n%r" % (got[:len(text)], text))
tail = got[len(text):]
if not re.fullmatch(r"(([0-9A-F]{8} ){7}[0-9A-F]{8}\r\n){4}"
                    r"-----End of Request for Digital Certificate-----\r\n", tail):
    sys.exit("lines 21 and 22 differ: %r" % tail)
PY
}
check "the request is written byte for byte" expect_text "$work/request.txt" "$work/other" "$work/extra"
request "$work/empty" "$work/extra" >"$work/bare.txt"
check "empty other information leaves an empty line" expect_text "$work/bare.txt" "$work/empty" "$work/extra"
check "after the name comes one empty line" grep -qzP 'Name:Ann Author\r\n\r\n-----Public Key information-----' "$work/bare.txt"

verify() { run testkit request-verify "$(hostpath "$1")" --now $now | tr '\n' ' '; }
expected_ok="result: 0 a: $(printf '%08X' $now) b: FFFFFFFF "
check "the request checks under its own key, dated now" [ "$(verify "$work/request.txt")" = "$expected_ok" ]
tr -d '\r' <"$work/request.txt" >"$work/lf.txt"
check "it still checks with LF line ends" [ "$(verify "$work/lf.txt")" = "$expected_ok" ]
sed 's/^-----End of Request for Digital Certificate-----/-----End of something else-----/' \
  "$work/request.txt" >"$work/end.txt"
check "the end marker is not signed" [ "$(verify "$work/end.txt")" = "$expected_ok" ]
for change in 's/^Date: Nov 14/Date: Nov 15/' 's/^Name:Ann Author/Name:Ann Authos/' \
              's/^1 Harbour Road/1 Harbour Roaf/' 's/^\$Action: ADD/$Action: ADE/'; do
  sed "$change" "$work/request.txt" >"$work/changed.txt"
  check "a changed character fails the check ($change)" [ "$(verify "$work/changed.txt")" = "result: -3 " ]
done
check "after the key's end the check reports it expired" \
  contains "$(run testkit request-verify "$(hostpath "$work/request.txt")" --now $((to + 1)))" "result: 1"

printf 'text\r\n-----Signed Above-----\r\nmore\r\n' >"$work/marker"
capture o testkit request "$key" --pass "$pass" --now $now --notary n --mailbox m --requester r \
  --email e --name x --other "$(hostpath "$work/empty")" --extra "$(hostpath "$work/marker")"
check "a marker inside the extra information is refused" [ "$status" -eq 1 ]
check "the refusal gives the result" contains "$o" "result -2"

finish
