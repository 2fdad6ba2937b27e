# Sourced by run_gui_test.sh: a signature and certificates issued for it by testkit cert-issue,
# in $work (C:\qvngui\notarization): user/sig/<ID>.key, and under certs/ a mail holding the first
# notary's certificate followed by another block, the second notary's, and a newer one of the first.
kit() { wine "$QVN_BIN/testkit.exe" "$@" </dev/null 2>&1 | tr -d '\r'; }
entropy() { python3 -c "print(''.join('%08X' % ((0x9E3779B9 * (i + $1)) & 0xFFFFFFFF) for i in range(1, 33)))"; }
genkey() { # DIR PASS SEED: prints the ID
  mkdir -p "$work/$1"
  kit genkey "$win\\${1//\//\\}" --entropy "$(entropy "$3")" --from 946684800 --to 1893456000 \
    --pass "$2" --time 946684800 | tail -n 1
}
issue() { # NOTARYDIR NOTARYID SERIAL BY OUT
  kit cert-issue "$win\\$1\\$2.key" --pass notary "$win\\user\\sig\\$subject.key" --to " Ann Author" \
    --by "$4" --statement "$win\\statement.txt" --serial "$3" --date $((1600000000 + $3)) \
    --out "$win\\certs\\$5" >/dev/null
}
subject="$(genkey user/sig "subject phrase" 3)"
first="$(genkey notary1 notary 5)"
second="$(genkey notary2 notary 7)"
mkdir -p "$work/certs"
printf 'This certifies that the signature <SIGNATUREID> belongs to Ann Author.\r\nSerial <SERIALNUM>, issued <ISSUEDATE>.\r\n' >"$work/statement.txt"
issue notary1 "$first" 101 " First Notary" first.cer
issue notary2 "$second" 202 " Second Notary" second.cer
issue notary1 "$first" 103 " First Notary" newer.cer
{
  printf 'From: notary@brantoval.example\r\nSubject: Your digital certificate\r\n\r\nDear Ann,\r\n\r\n'
  cat "$work/certs/first.cer"
  printf '\r\n-- \r\nBrantoval Digital Notary\r\n'
  cat "$work/certs/second.cer"
} >"$work/certs/mail.txt"
printf '%s\n' "$subject" >"$work/subject.txt"
[ -s "$work/certs/first.cer" ] && [ -s "$work/certs/newer.cer" ] && [ -s "$work/user/sig/$subject.key" ]
