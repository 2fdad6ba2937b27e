# The directory service as a program: the signer's own submission registers, confirms with the
# numbers from the outbox mail and revokes; lookups follow; the log, the exit codes, SIGTERM, and
# after kill -9 every acknowledged submission is still there.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$QVN_SOURCE/tests/servers/vaneid.sh"
. "$QVN_SOURCE/tests/servers/smtp_sink.sh"
trap 'stop_vaneid; stop_smtp_sink; rm -rf "$work"' EXIT

capture o vaneid --help
check "--help: exit 0 and the usage" [ "$status" = 0 ] && contains "$o" "vaneid serve --listen"
capture o vaneid --version
check "--version" [ "$status" = 0 ] && contains "$o" "vaneid"
capture o vaneid serve --database "sqlite:$work/x.db" --bogus 1 --outbox "$work"
check "an unknown option: exit 2, named" [ "$status" = 2 ] && contains "$o" "bogus"
capture o vaneid serve --database "nosuch:x" --outbox "$work" --listen 127.0.0.1:0
check "a database URL of no known kind: exit 1" [ "$status" = 1 ] && contains "$o" "sqlite:"

db="sqlite:$work/entries.db"
start_vaneid "$work" "$db"
settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
run testkit settings set "$settings_key" IdSubmitUrl --text "http://127.0.0.1/cgi-bin/submitid.cgi" >/dev/null
run testkit settings set "$settings_key" IdSubmitPort --number "$VANEID_PORT" >/dev/null

sig="$work/sig"
mkdir -p "$sig"
pass="phrase of the submitter"
id="$(make_key "$work/key.key" "$pass" 23)"
mv "$work/key.key" "$sig/$id.key"
printf 'public\r\n' >"$sig/$id.txt"
submit() { capture o testkit id-submit "$sig/" --id "$id" --pass "$pass" "$@"; }
lookup() { curl -s -o "$work/body" -w '%{http_code}' "$@"; }

submit --action add --name "Ann <b>Author</b>" --email ann@example.org
check "ADD: accepted" contains "$o" "message: Signature ID Successfully Submitted"
check "ADD: the reply tells where the numbers went" contains "$o" "have been sent to ann@example.org"
mails=("$work"/outbox/*.eml)
check "ADD: one mail in the outbox, no temporary file left" \
  [ "${#mails[@]}" = 1 ] && [ -z "$(ls -A "$work/outbox" | grep -v '\.eml$' || true)" ]
mail="$(cat "${mails[0]}")"
check "the mail goes to the contact address" contains "$mail" $'To: ann@example.org\r'
n1="$(sed -n 's/^Conf\. #1: \([0-9A-F]\{8\}\)\r$/\1/p' "${mails[0]}")"
n2="$(sed -n 's/^Conf\. #2: \([0-9A-F]\{8\}\)\r$/\1/p' "${mails[0]}")"
check "the numbers stand on lines of their own" [ ${#n1} = 8 ] && [ ${#n2} = 8 ]
check "pending: not shown" [ "$(lookup "http://127.0.0.1:$VANEID_PORT/id/$id")" = 404 ]

submit --action confirm --conf1 "$n1" --conf2 "$n2"
check "CONFIRM: accepted" contains "$o" "is now listed at the Signature ID Server"
check "CONFIRM: shown" [ "$(lookup "http://127.0.0.1:$VANEID_PORT/id/$id")" = 200 ]
check "the JSON names the entry" contains "$(cat "$work/body")" "\"state\":\"confirmed\""

# kill -9 after the acknowledgements, then a restart on the same file: the entry is there.
kill -9 "$VANEID_PID"
wait "$VANEID_PID" 2>/dev/null || true
VANEID_PID=""
start_vaneid "$work" "$db"
run testkit settings set "$settings_key" IdSubmitPort --number "$VANEID_PORT" >/dev/null
check "after kill -9: the confirmed entry is kept" \
  [ "$(lookup "http://127.0.0.1:$VANEID_PORT/id/$id")" = 200 ]

submit --action revoke
check "REVOKE: accepted" contains "$o" "has been revoked at the Signature ID Server"
lookup "http://127.0.0.1:$VANEID_PORT/id/$id" >/dev/null
check "REVOKE: the JSON says revoked" contains "$(cat "$work/body")" "\"state\":\"revoked\""
check "REVOKE: in the list" contains "$(curl -s "http://127.0.0.1:$VANEID_PORT/revoked")" "$id "
code="$(lookup -H 'Accept: text/html' "http://127.0.0.1:$VANEID_PORT/id/$id")"
check "the HTML page escapes the owner's name" \
  [ "$code" = 200 ] && contains "$(cat "$work/body")" "Ann &lt;b&gt;Author&lt;/b&gt;"
check "/healthz" [ "$(lookup "http://127.0.0.1:$VANEID_PORT/healthz")" = 200 ]

stop_vaneid
check "SIGTERM: exit 0" [ "$VANEID_STATUS" = 0 ]
log="$(cat "$work/vaneid.log")"
check "one log line a request, with the action, the ID and the status" \
  contains "$log" "POST /cgi-bin/submitid.cgi REVOKE $id 200"
check "the log holds neither the numbers nor the body" \
  [ "$(count_of "$log" "$n1")" = 0 ] && [ "$(count_of "$log" "Author")" = 0 ]

# With a relay, the mail goes out over SMTP instead of into the outbox.
start_smtp_sink "$work"
mkdir -p "$work/relayed"
start_vaneid "$work/relayed" "sqlite:$work/relayed/entries.db" --smtp-relay "smtp://127.0.0.1:$SMTP_PORT"
run testkit settings set "$settings_key" IdSubmitPort --number "$VANEID_PORT" >/dev/null
id2="$(make_key "$work/key2.key" "$pass" 29)"
mv "$work/key2.key" "$sig/$id2.key"
printf 'public\r\n' >"$sig/$id2.txt"
capture o testkit id-submit "$sig/" --id "$id2" --pass "$pass" --action add --name "Bo" \
  --email bo@example.org
check "SMTP: ADD accepted" contains "$o" "message: Signature ID Successfully Submitted"
relayed=("$work"/smtp/*.eml)
check "SMTP: one message at the relay, for the contact address" \
  [ "${#relayed[@]}" = 1 ] && contains "$(cat "${relayed[0]}")" "X-Envelope-To: bo@example.org"
check "SMTP: it names the numbers" contains "$(cat "${relayed[0]}")" "Conf. #2: "
check "SMTP: nothing in the outbox" [ -z "$(ls -A "$work/relayed/outbox")" ]
stop_vaneid
finish
