# The console signer against what an adversary or an unlucky user hands it: damaged keys, keys
# outside their validity, planted scratch names and links, many runs at once, unreadable settings,
# closed standard descriptors, names in other scripts and names with line breaks.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
serial() { { run testkit settings get "$settings_key" SerialNumber || true; } | sed -n 's/^number://p'; }
setting() { run testkit settings set "$settings_key" "$@" >/dev/null; }
unset_setting() { run testkit settings delete "$settings_key" "$1" >/dev/null 2>&1 || true; }
field() { sed -n "s/^$2: //p" <<<"$1"; }
native() { [ "${QVN_WINDOWS:-OFF}" != ON ]; }

sigs="$work/sigs"
mkdir -p "$sigs"
id="$(make_key "$sigs/good.key" "pass" 11)"
key="$(hostpath "$sigs/good.key")"
printf 'some bytes\r\n\x00\x01' >"$work/in.bin"
in="$(hostpath "$work/in.bin")"
setting UnnotaName --text "Alice Author"
setting UnnotaXInfo --text "Main St. 1"
unset_setting TempDir
sign() { capture o vanecli "-k$1" "-ppass" "${@:2}"; }

# --- damaged keys never sign: a bit flipped in the encrypted block, a CRT coefficient moved ---
python3 - "$sigs/good.key" "$sigs" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
for offset in (12, 107, 203, 300, 403):
    b = bytearray(d)
    b[offset] ^= 1 << (offset % 8)
    open('%s/flip-%d.key' % (sys.argv[2], offset), 'wb').write(b)
PY
run testkit keyfile-alter "$key" "$(hostpath "$sigs/crtp.key")" --pass pass --crtP 1 >/dev/null
run testkit keyfile-alter "$key" "$(hostpath "$sigs/crtq.key")" --pass pass --crtQ -1 >/dev/null
for damaged in flip-12 flip-107 flip-203 flip-300 flip-403 crtp crtq; do
  sign "$(hostpath "$sigs/$damaged.key")" "$in" "$(hostpath "$work/$damaged.bin")"
  check "$damaged key: refused as it reads (exit 3), no output" \
    [ "$status" -eq 3 -a ! -e "$work/$damaged.bin" ]
done

# --- keys outside their validity: expired, not yet valid, from after to ---
make_validity_key() {  # NAME FROM TO: the good key's file with the clear validity replaced
  python3 - "$sigs/good.key" "$sigs/$1.key" "$2" "$3" <<'PY'
import struct, sys
d = bytearray(open(sys.argv[1], 'rb').read())
d[-8:] = struct.pack('>ii', int(sys.argv[3]), int(sys.argv[4]))
open(sys.argv[2], 'wb').write(d)
PY
}
entropy() { python3 -c "import random; r = random.Random($1); print(''.join('%08X' % r.getrandbits(32) for _ in range(32)))"; }
validity_key() {  # NAME SEED FROM TO: a real key pair of that validity
  local dir="$work/$1" kid
  mkdir -p "$dir"
  kid="$(run testkit genkey "$(hostpath "$dir")" --entropy "$(entropy "$2")" --from "$3" --to "$4" \
    --pass pass --time 946684800)"
  mv "$dir/$kid.key" "$sigs/$1.key"
}
validity_key expired 7 946684800 1262304000
validity_key future 9 2082758400 2114380800
make_validity_key reversed 1893456000 946684800
before="$(serial)"
for k in "expired|Jan 01, 2000 00:00:00 UTC to Jan 01, 2010 00:00:00 UTC." \
  "future|Jan 01, 2036 00:00:00 UTC to Jan 01, 2037 00:00:00 UTC." \
  "reversed|Jan 01, 2030 00:00:00 UTC to Jan 01, 2000 00:00:00 UTC."; do
  name="${k%%|*}"
  sign "$(hostpath "$sigs/$name.key")" "$in" "$(hostpath "$work/$name.bin")"
  check "$name key: exit 5, no output" [ "$status" -eq 5 -a ! -e "$work/$name.bin" ]
  check "$name key: the message names the validity in UTC" \
    contains "$o" "The signature is not valid at this time. It is valid from ${k#*|}"
done
check "refusals leave the serial" [ "$(serial)" = "$before" ]
capture o testkit genkey "$(hostpath "$work")" --entropy "$(entropy 5)" --from 1893456000 \
  --to 946684800 --pass pass
check "genkey refuses a from after its to" [ "$status" -ne 0 ]
check "genkey says why" contains "$o" "--from lies after --to"

# --- the signer block: never the user's file, never through a link, never silently dropped ---
mkdir -p "$work/shared" "$work/linked"
printf 'mine' >"$work/shared/XYL1223.nci"
printf 'victim' >"$work/victim"
ln -s "$work/victim" "$work/linked/XYL1223.nci"
(cd "$work/shared" && sign "$key" "$in" "$(hostpath "$work/shared/out.bin")" && echo "$status" >status)
check "in a folder with a user's XYL1223.nci: signed" [ "$(cat "$work/shared/status")" -eq 0 ]
check "the user's file is untouched" [ "$(cat "$work/shared/XYL1223.nci")" = mine ]
(cd "$work/linked" && sign "$key" "$in" "$(hostpath "$work/linked/out.bin")" && echo "$status" >status)
check "in a folder with a planted link: signed" [ "$(cat "$work/linked/status")" -eq 0 ]
check "the link's target is untouched" [ "$(cat "$work/victim")" = victim ]
check "the link is still there" [ -L "$work/linked/XYL1223.nci" ]
capture v testkit verify "$(hostpath "$work/linked/out.bin")"
check "signer block embedded: CertBlock U" [ "$status" -eq 0 -a "$(field "$v" certblock)" = U ]
check "no scratch file left beside the files" \
  [ -z "$(find "$work/shared" "$work/linked" -name 'nci*' -o -name 'qvn*')" ]
setting TempDir --text "$(hostpath "$work/no/such/folder/")"
sign "$key" "$in" "$(hostpath "$work/nowhere.bin")"
check "a signer block that cannot be written: exit 5, no output" [ "$status" -eq 5 -a ! -e "$work/nowhere.bin" ]
check "says so" contains "$o" "The signer information cannot be written"
unset_setting TempDir

# --- runs at once in one folder: all succeed, each with a serial of its own ---
parallel_runs() {  # COUNT
  local n="$1" i start
  start="$(serial)"
  start="${start:-1}"
  mkdir -p "$work/par$n"
  for i in $(seq 1 "$n"); do
    (cd "$work/par$n" && run vanecli "-k$key" "-ppass" "$in" "$(hostpath "$work/par$n/out$i.bin")" \
      >"$work/par$n/log$i" 2>&1; echo $? >"$work/par$n/rc$i") &
  done
  wait
  local ok=0 serials=""
  for i in $(seq 1 "$n"); do
    [ "$(cat "$work/par$n/rc$i")" = 0 ] && ok=$((ok + 1))
    serials+="$(field "$(run testkit verify "$(hostpath "$work/par$n/out$i.bin")")" serial)"$'\n'
  done
  check "$n runs at once: all succeed" [ "$ok" -eq "$n" ]
  check "$n runs at once: $n different serials" [ "$(sort -u <<<"$serials" | grep -c .)" -eq "$n" ]
  check "$n runs at once: the store at the start plus $n" [ "$(serial)" = $((start + n)) ]
}
parallel_runs 10
if native; then parallel_runs 30; fi

# --- serial numbers past 2^31 - 1 are shown as the trailer holds them ---
setting SerialNumber --number 2147483647
sign "$key" "$in" "$(hostpath "$work/s1.bin")"
check "serial 2147483647 shown" contains "$o" "with serial number 2147483647 and"
sign "$key" "$in" "$(hostpath "$work/s2.bin")"
check "the next is shown as 2147483648" contains "$o" "with serial number 2147483648 and"
check "as the trailer holds it" [ "$(field "$(run testkit verify "$(hostpath "$work/s2.bin")")" serial)" = 2147483648 ]

# --- text mode names the bytes it does not protect ---
printf 'Zo\xc3\xab M\xc3\xbcller\r\n\tsigned\r\n' >"$work/name.txt"
printf 'plain ascii\r\n\tonly\r\n' >"$work/plain.txt"
sign "$key" -t "$(hostpath "$work/name.txt")" "$(hostpath "$work/name-signed.txt")"
check "text mode with four bytes above 0x7E: signed" [ "$status" -eq 0 ]
check "one note after the success line" contains "$o" $'Note: 4 byte(s) of the file are neither printable ASCII nor blanks or line ends.\nA text-mode signature does not protect them'
sign "$key" -t "$(hostpath "$work/plain.txt")" "$(hostpath "$work/plain-signed.txt")"
check "plain ASCII: no note" [ "$(count_of "$o" "Note:")" -eq 0 ]
sign "$key" "$(hostpath "$work/name.txt")" "$(hostpath "$work/name-binary.txt")"
check "binary mode: no note" [ "$(count_of "$o" "Note:")" -eq 0 ]

# --- an unusable certificate list is named; a missing one is no news ---
printf 'not a certificate\r\n' >"$sigs/good.cel"
sign "$key" "$in" "$(hostpath "$work/badlist.bin")"
check "an unusable list: signed unnotarized" [ "$status" -eq 0 ]
check "with a warning that names the list" contains "$o" "WARNING - Error reading notary certificate:"$'\n'"$(hostpath "$sigs/good.cel")"
rm "$sigs/good.cel"
sign "$key" "$in" "$(hostpath "$work/nolist.bin")"
check "no list: no warning" [ "$(count_of "$o" "WARNING")" -eq 0 ]

# --- names in other scripts and names with line breaks ---
printf 'text' >"$work/日本.txt"
sign "$key" "$(hostpath "$work/日本.txt")" "$(hostpath "$work/Ελληνικά.bin")"
check "Japanese input, Greek output: signed" [ "$status" -eq 0 -a -e "$work/Ελληνικά.bin" ]
capture v testkit verify "$(hostpath "$work/Ελληνικά.bin")"
check "the Greek name in the trailer" [ "$status" -eq 0 -a "$(field "$v" file)" = "Ελληνικά.bin" ]
if native; then
  for name in $'line\nbreak.bin' $'carriage\rreturn.bin'; do
    sign "$key" "$in" "$work/$name"
    check "an output name with a line break: exit 4" [ "$status" -eq 4 ]
    check "says why" contains "$o" "The output file name must not contain a line break."
    check "nothing created" [ ! -e "$work/$name" ]
  done
fi

if native; then
  # --- the output gets the input's permission bits, in place too ---
  chmod 0644 "$work/in.bin"
  sign "$key" "$in" "$work/mode.bin"
  check "output with the input's mode 644" [ "$(stat -c %a "$work/mode.bin")" = 644 ]
  cp "$work/in.bin" "$work/inplace.bin"
  chmod 0640 "$work/inplace.bin"
  sign "$key" "$work/inplace.bin" "$work/inplace.bin"
  check "signed in place keeps 640" [ "$(stat -c %a "$work/inplace.bin")" = 640 ]

  # --- closed standard descriptors are never taken for files ---
  o="$("$QVN_BIN/vanecli" "-k$key" "$in" "$work/closed-in.bin" <&- 2>&1)" && status=0 || status=$?
  check "closed standard input: ends as at the end of input (exit 1)" [ "$status" -eq 1 ]
  check "closed standard input: the key file is not read as pass phrases" \
    [ "$(count_of "$o" "Pass phrase is not correct")" -eq 0 ]
  "$QVN_BIN/vanecli" "-k$key" -ppass "$in" "$work/closed-out.bin" >&- 2>&- && status=0 || status=$?
  check "closed standard output: signed" [ "$status" -eq 0 ]
  capture v testkit verify "$work/closed-out.bin"
  check "closed standard output: the messages did not land in the signed file" [ "$status" -eq 0 ]

  # --- a settings file that cannot be read is never overwritten ---
  head -c 300 /dev/urandom >"$work/random.reg"
  printf 'just some text\n' >"$work/text.reg"
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brantoval\r\n"SerialNumber"=dword:00000007\r\n' >"$work/cut.reg"
  for bad in random text cut; do
    cp "$work/$bad.reg" "$work/$bad.copy"
    o="$(QVN_SETTINGS_FILE="$work/$bad.reg" "$QVN_BIN/vanecli" "-k$key" -ppass "$in" "$work/$bad.bin" 2>&1)" && status=0 || status=$?
    check "$bad settings file: stops (exit 4)" [ "$status" -eq 4 -a ! -e "$work/$bad.bin" ]
    check "$bad settings file: the message names it" contains "$o" "$work/$bad.reg"
    check "$bad settings file: left as it was" cmp -s "$work/$bad.reg" "$work/$bad.copy"
  done
  o="$(QVN_SETTINGS_FILE=/proc/qvn-none/settings.reg "$QVN_BIN/vanecli" "-k$key" -ppass "$in" "$work/unstored.bin" 2>&1 >/dev/null)" && status=0 || status=$?
  check "a store that cannot be written: signed" [ "$status" -eq 0 -a -e "$work/unstored.bin" ]
  check "and reported on stderr" contains "$o" "The serial number could not be stored."
fi

for s in UnnotaName UnnotaXInfo SerialNumber TempDir; do unset_setting "$s"; done
finish
