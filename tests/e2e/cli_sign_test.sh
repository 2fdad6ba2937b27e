# The console signer end to end: signed files read back and checked, notarized and unnotarized
# signatures, text mode, signing in place, the serial number and the exit codes of each failure.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
serial() { run testkit settings get "$settings_key" SerialNumber | sed -n 's/^number://p'; }
setting() { run testkit settings set "$settings_key" "$@" >/dev/null; }

sigs="$work/sigs"
tmp="$work/tmp"
mkdir -p "$sigs" "$tmp" "$work/notary"
entropy() { python3 -c "import random; r = random.Random($1); print(''.join('%08X' % r.getrandbits(32) for _ in range(32)))"; }
id="$(run testkit genkey "$(hostpath "$sigs")" --entropy "$(entropy 1)" --from 946684800 --to 1893456000 --pass "pass one")"
n1="$(run testkit genkey "$(hostpath "$work/notary")" --entropy "$(entropy 2)" --from 946684800 --to 1893456000 --pass n1)"
# The second notary's key has expired: its certificate is still usable.
n2="$(run testkit genkey "$(hostpath "$work/notary")" --entropy "$(entropy 3)" --from 946684800 --to 1262304000 --pass n2)"
key="$(hostpath "$sigs/$id.key")"
cel="$sigs/$id.cel"

setting UnnotaName --text "Alice Author"
# Trailing blanks stay in the console form of the block.
setting UnnotaXInfo --text 'Main St. 1, Town  '
setting TempDir --text "$(hostpath "$tmp/")"
run testkit settings delete "$settings_key" SerialNumber >/dev/null 2>&1 || true
printf '%s' $'-----Signer Information (Not notarized)-----V.1.0-----\r\nName:Alice Author\r\nMain St. 1, Town  \r\n-----End Signer Information-----\r\n' >"$work/signer.nci"

# The bytes between the CertBlock row and the SigBlock row of a signed file.
embedded() {
  python3 - "$1" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
i = d.rindex(b'==CertBlock==') + 16
j = d.rindex(b'==SigBlock==')
sys.stdout.buffer.write(d[i:j])
PY
}
# True when the signed file carries the console form of the signer block.
has_signer_block() { cmp -s <(embedded "$1") "$work/signer.nci"; }
field() { sed -n "s/^$2: //p" <<<"$1"; }
sign() { capture o vanecli "-k$key" "-ppass one" "$@"; }

# --- unnotarized, binary, no serial stored yet ---
printf 'line one\r\nbin\x00\x01\xff\r\n' >"$work/in.bin"
touch -d '2001-02-03 04:05:06' "$work/in.bin"
sign "$(hostpath "$work/in.bin")" "$(hostpath "$work/out.bin")"
check "binary signing exits 0" [ "$status" -eq 0 ]
check "no progress line in redirected output" bash -c '! grep -q "signing \.\.\. " <<<"$1"' _ "$o"
check "success message" contains "$o" "is successfully signed with serial number 1 and output to:"
check "names the output" contains "$o" "\"$(hostpath "$work/out.bin")\""
check "without a stored serial the first is 1, then 2 is stored" [ "$(serial)" = 2 ]
capture v testkit verify "$(hostpath "$work/out.bin")"
check "binary file verifies" [ "$status" -eq 0 ]
check "file name row is the output's name" [ "$(field "$v" file)" = out.bin ]
check "CertBlock U and SigBlock B" [ "$(field "$v" certblock)$(field "$v" sigblock)" = UB ]
check "signature ID" [ "$(field "$v" signature)" = "$id" ]
check "serial in the signed block" [ "$(field "$v" serial)" = 1 ]
check "console form of the signer block" has_signer_block "$work/out.bin"
check "no SC row from the console signer" [ "$(field "$v" sc-row)" = no ]
check "output starts with the input" cmp -s "$work/in.bin" <(head -c "$(stat -c %s "$work/in.bin")" "$work/out.bin")
check "signer block scratch file removed" [ -z "$(find "$tmp" -mindepth 1)" ]
# The input's last-write time (100 ns since 1601) is recorded in the header row.
want="$(python3 -c "import os; t = os.stat('$work/in.bin').st_mtime_ns // 100 + 116444736000000000; print('%08X %08X' % (t & 0xFFFFFFFF, t >> 32))")"
check "input's last-write time in the header" [ "$(field "$v" header | cut -d' ' -f6-7)" = "$want" ]

# --- text mode survives line-end and blank changes; a changed letter does not ---
printf 'Dear reader,\r\n\r\nsome  text\twith blanks\r\n' >"$work/in.txt"
sign -t "$(hostpath "$work/in.txt")" "$(hostpath "$work/out.txt")"
check "text signing exits 0" [ "$status" -eq 0 ]
check "serial grows by one per run" [ "$(serial)" = 3 ]
capture v testkit verify "$(hostpath "$work/out.txt")"
check "text file verifies with SigBlock T" [ "$status" -eq 0 -a "$(field "$v" sigblock)" = T ]
tr -d '\r' <"$work/out.txt" | sed 's/ /   /g' >"$work/lf.txt"
capture v testkit verify "$(hostpath "$work/lf.txt")"
check "text signature survives LF line ends and longer blank runs" [ "$status" -eq 0 ]
sed 's/reader/Reader/' "$work/lf.txt" >"$work/changed.txt"
capture v testkit verify "$(hostpath "$work/changed.txt")"
check "a changed word fails the check" [ "$status" -ne 0 ]
check "says why" contains "$v" "digest differs"
tr -d '\r' <"$work/out.bin" >"$work/lf.bin"
capture v testkit verify "$(hostpath "$work/lf.bin")"
check "a binary signature does not survive line-end changes" [ "$status" -ne 0 ]

# --- notarized: two valid certificates sign with CertBlock C and the list's exact bytes ---
printf 'The key of Alice, serial <SERIALNUM>.\r\n' >"$work/statement.txt"
issue() { run testkit cert-issue "$(hostpath "$work/notary/$1.key")" --pass "$2" "$key" --to " Alice" \
  --by " Notary $2" --statement "$(hostpath "$work/statement.txt")" --serial "$3" --date 1000000000 \
  --out "$(hostpath "$4")"; }
issue "$n1" n1 7 "$work/c1.cer"
issue "$n2" n2 8 "$work/c2.cer"
cat "$work/c1.cer" "$work/c2.cer" >"$cel"
capture c testkit cert-check "$(hostpath "$cel")"
check "the list reads as usable" [ "$status" -eq 0 ]
check "the expired notary's certificate reads with result 1" contains "$c" "block 2: read 0 parse 1"
sign "$(hostpath "$work/in.bin")" "$(hostpath "$work/notarized.bin")"
capture v testkit verify "$(hostpath "$work/notarized.bin")"
check "notarized file verifies" [ "$status" -eq 0 ]
check "CertBlock C" [ "$(field "$v" certblock)" = C ]
embedded "$work/notarized.bin" >"$work/embedded.cel"
check "the list's exact bytes" cmp -s "$work/embedded.cel" "$cel"
sign -t "$(hostpath "$work/in.txt")" "$(hostpath "$work/notarized.txt")"
capture v testkit verify "$(hostpath "$work/notarized.txt")"
check "notarized text file: C and T" [ "$status" -eq 0 -a "$(field "$v" certblock)$(field "$v" sigblock)" = CT ]

# --- lists that must not count as notarized sign with the signer block ---
python3 - "$work/c2.cer" "$work/damaged.cer" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
i = d.index(b'Alice, serial')
open(sys.argv[2], 'wb').write(d[:i] + b'B' + d[i + 1:])
PY
head -c 700 "$work/c2.cer" >"$work/cut.cer"
python3 - "$work/c1.cer" "$work/nonhex.cer" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
i = d.index(b'-----Public Key Notarized-----\r\n') + 32
open(sys.argv[2], 'wb').write(d[:i] + b'QQ' + d[i + 2:])
PY
python3 - "$work/c1.cer" "$work/long.cer" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
i = d.index(b'Issued by:')
open(sys.argv[2], 'wb').write(d[:i] + (b'x' * 398 + b'\r\n') * 25 + d[i:])
PY
for bad in damaged cut nonhex long; do
  cat "$work/c1.cer" "$work/$bad.cer" >"$cel"
  sign "$(hostpath "$work/in.bin")" "$(hostpath "$work/$bad.bin")"
  capture v testkit verify "$(hostpath "$work/$bad.bin")"
  check "$bad list signs unnotarized" [ "$status" -eq 0 -a "$(field "$v" certblock)" = U ]
  check "$bad list: the signer block instead" has_signer_block "$work/$bad.bin"
done
rm -f "$cel"
mkdir "$cel"
sign "$(hostpath "$work/in.bin")" "$(hostpath "$work/unreadable.bin")"
capture v testkit verify "$(hostpath "$work/unreadable.bin")"
check "an unreadable list signs unnotarized" [ "$status" -eq 0 -a "$(field "$v" certblock)" = U ]
rmdir "$cel"

# --- an existing output is replaced; signing in place replaces the input only when signed ---
before="$(serial)"
printf 'old output' >"$work/existing.bin"
sign "$(hostpath "$work/in.bin")" "$(hostpath "$work/existing.bin")"
check "existing output overwritten" [ "$status" -eq 0 ]
check "no trace of the old output" bash -c '! grep -q "old output" "$1"' _ "$work/existing.bin"
cp "$work/in.txt" "$work/inplace.txt"
sign "$(hostpath "$work/inplace.txt")" "$(hostpath "$work/inplace.txt")"
capture v testkit verify "$(hostpath "$work/inplace.txt")"
check "signed in place" [ "$status" -eq 0 -a "$(field "$v" file)" = inplace.txt ]
check "in place: the input's bytes, then the trailer" cmp -s "$work/in.txt" <(head -c "$(stat -c %s "$work/in.txt")" "$work/inplace.txt")
check "no working copies left" [ -z "$(find "$work" -mindepth 1 -maxdepth 1 -name 'qvn*')" ]
check "two more runs, two more serials" [ "$(serial)" = $((before + 2)) ]

# --- failures: messages, exit codes, and the serial number untouched ---
before="$(serial)"
capture o vanecli "-k$key" "-ppass one" "$(hostpath "$work/vanished.bin")" "$(hostpath "$work/x.bin")"
check "missing input exits 4" [ "$status" -eq 4 ]
check "missing input message" contains "$o" "ERROR - The input file is not found."
capture o vanecli "-k$key" "-ppass one" "$(hostpath "$work/in.bin")" "$(hostpath "$work/no/such/folder/x.bin")"
check "uncreatable output exits 4" [ "$status" -eq 4 ]
check "uncreatable output message" contains "$o" $'Error creating output file. The output directoty \nmay be write protected or the disk may be full.'
check "failed runs leave the serial" [ "$(serial)" = "$before" ]

# A file-size limit makes the trailer's last rows fail to write, as a full disk would.
head -c 900 /dev/zero >"$work/limit.bin"
cp "$work/limit.bin" "$work/limit-copy.bin"
limit="$(hostpath "$work/limit.bin")"
o="$( (trap '' XFSZ; ulimit -f 1; run vanecli "-k$key" "-ppass one" "$limit" "$limit") 2>&1)" && status=0 || status=$?
check "a failed signature exits 5" [ "$status" -eq 5 ]
check "failed signature message" contains "$o" "Error Signing file."
check "exit 5 leaves the serial" [ "$(serial)" = "$before" ]
check "exit 5 in place leaves the input as it was" cmp -s "$work/limit.bin" "$work/limit-copy.bin"
check "exit 5 leaves no working copy" [ -z "$(find "$work" -mindepth 1 -maxdepth 1 -name 'qvn*')" ]

# --- a read-only input signs; the output is read-only too and the trailer records the attribute ---
printf 'read only\r\n' >"$work/ro.txt"
chmod 0444 "$work/ro.txt"
sign "$(hostpath "$work/ro.txt")" "$(hostpath "$work/ro-out.txt")"
check "a read-only input signs" [ "$status" -eq 0 ]
capture v testkit verify "$(hostpath "$work/ro-out.txt")"
check "the signed copy of a read-only input verifies" [ "$status" -eq 0 ]
check "the trailer records the read-only attribute" [ $((0x$(field "$v" header | cut -d' ' -f1) & 1)) -eq 1 ]
check "the output is read-only" [ $((8#$(stat -c %a "$work/ro-out.txt") & 0222)) -eq 0 ]
chmod 0644 "$work/ro.txt" "$work/ro-out.txt"

for s in TempDir UnnotaName UnnotaXInfo SerialNumber; do run testkit settings delete "$settings_key" "$s" >/dev/null 2>&1 || true; done
finish
