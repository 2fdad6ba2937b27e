# The directory's notary under the review policy, as an operator runs it: a confirmed entry waits
# in `vaneid pending`, `vaneid approve` issues and mails its certificate, which the server then
# serves byte for byte; an unknown ID is refused with a non-zero exit.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$QVN_SOURCE/tests/servers/vaneid.sh"
trap 'stop_vaneid; rm -rf "$work"' EXIT

make_key "$work/notary.key" "notary phrase" 43 >/dev/null
printf 'notary phrase' >"$work/notary.pass"
chmod 600 "$work/notary.pass"
notary=(--notary-key "$work/notary.key" --notary-pass-file "$work/notary.pass")
db="sqlite:$work/entries.db"

capture o vaneid serve --database "$db" --outbox "$work" --issue maybe "${notary[@]}"
check "--issue of no known policy: exit 2, named" [ "$status" = 2 ] && contains "$o" "maybe"
capture o vaneid serve --database "$db" --outbox "$work" --issue review
check "--issue without a notary key: exit 2" [ "$status" = 2 ] && contains "$o" "--notary-key"

start_vaneid "$work" "$db" "${notary[@]}" --issue review
settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
run testkit settings set "$settings_key" IdSubmitUrl --text "http://127.0.0.1/cgi-bin/submitid.cgi" >/dev/null
run testkit settings set "$settings_key" IdSubmitPort --number "$VANEID_PORT" >/dev/null
sig="$work/sig"
mkdir -p "$sig"
pass="phrase of the submitter"
id="$(make_key "$work/key.key" "$pass" 44)"
mv "$work/key.key" "$sig/$id.key"
printf 'public\r\n' >"$sig/$id.txt"
capture o testkit id-submit "$sig/" --id "$id" --pass "$pass" --action add --name "Ann Author" \
  --email ann@example.org
mails=("$work"/outbox/*.eml)
n1="$(sed -n 's/^Conf\. #1: \([0-9A-F]\{8\}\)\r$/\1/p' "${mails[0]}")"
n2="$(sed -n 's/^Conf\. #2: \([0-9A-F]\{8\}\)\r$/\1/p' "${mails[0]}")"
capture o testkit id-submit "$sig/" --id "$id" --pass "$pass" --action confirm --conf1 "$n1" \
  --conf2 "$n2"
check "CONFIRM: listed" contains "$o" "is now listed at the Signature ID Server"
cer="http://127.0.0.1:$VANEID_PORT/certificates/$id.cer"
check "review: no certificate before approve" \
  [ "$(curl -s -o /dev/null -w '%{http_code}' "$cer")" = 404 ] &&
  [ -z "$(grep -l 'Digital Certificate-----' "$work"/outbox/*.eml || true)" ]

capture o vaneid pending --database "$db"
check "pending: lists the ID" [ "$status" = 0 ] && contains "$o" "$id"
capture o vaneid approve 0123456789ABCDEF0123456789ABCDEF --database "$db" --outbox "$work/outbox" \
  "${notary[@]}"
check "approve of an unknown ID: exit 1, said so" [ "$status" = 1 ] && contains "$o" "no entry"
capture o vaneid approve "$id" --database "$db" --outbox "$work/outbox"
check "approve without the notary key: exit 2" [ "$status" = 2 ]
capture o vaneid approve "$id" --database "$db" --outbox "$work/outbox" "${notary[@]}"
check "approve: exit 0" [ "$status" = 0 ] && contains "$o" "issued and mailed"
certmail="$(grep -l 'Digital Certificate-----' "$work"/outbox/*.eml || true)"
check "approve: one certificate mail, to the certificate address" \
  [ "$(printf '%s\n' "$certmail" | grep -c .)" = 1 ] &&
  contains "$(cat "$certmail")" $'To: ann@example.org\r'
curl -s -o "$work/served.cer" "$cer"
sed -n '/^-----Quorvane: Digital Certificate-----/,/^-----End of Digital Certificate-----/p' \
  "$certmail" >"$work/mailed.cer"
check "the served certificate is the mailed one" cmp -s "$work/served.cer" "$work/mailed.cer"
capture o vaneid pending --database "$db"
check "pending: empty after approve" [ "$status" = 0 ] && [ -z "$o" ]
capture o vaneid reject "$id" --database "$db"
check "reject after approve: exit 1" [ "$status" = 1 ]
stop_vaneid
finish
