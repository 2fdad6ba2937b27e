# The ID entry submission against the test ID server: ADD, CONFIRM with the numbers it issued,
# REVOKE, refusals, and the fall-backs that save the entry to a file.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$QVN_SOURCE/tests/servers/id_server.sh"

settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
clear_settings() {
  local v
  for v in IdSubmitUrl IdSubmitPort HttpReceiveTimeout; do
    run testkit settings delete "$settings_key" "$v" >/dev/null 2>&1 || true
  done
}
cleanup() {
  stop_id_server
  clear_settings
  rm -rf "$work"
}
trap cleanup EXIT

if [ "${QVN_WINDOWS:-OFF}" = ON ]; then
  start_id_server "$work" "$QVN_RUN $QVN_BIN/testkit.exe request-verify" --wine-paths
else
  start_id_server "$work" "$QVN_BIN/testkit request-verify"
fi
run testkit settings set "$settings_key" IdSubmitUrl --text "http://127.0.0.1/cgi-bin/submitid.cgi" >/dev/null
run testkit settings set "$settings_key" IdSubmitPort --number "$ID_HTTP_PORT" >/dev/null
run testkit settings set "$settings_key" HttpReceiveTimeout --number 2 >/dev/null

sig="$work/sig"
mkdir -p "$sig"
pass="phrase of the submitter"
id="$(make_key "$work/key.key" "$pass" 17)"
mv "$work/key.key" "$sig/$id.key"
printf 'public\r\n' >"$sig/$id.txt"
folder="$(hostpath "$sig")/"
[ "${QVN_WINDOWS:-OFF}" = ON ] && folder="$(hostpath "$sig")\\"
submit() { capture o testkit id-submit "$folder" --id "$id" --pass "$pass" "$@"; }

submit --action add --name "Ann Author" --email ann@example.org --phone "555 0100"
check "ADD: accepted" contains "$o" "message: Signature ID Successfully Submitted"
check "ADD: the reply body is shown" contains "$o" "Your ID entry for signature $id has been received."
check "ADD: the dialog closes" contains "$o" "finished: 1"
numbers="$(id_server_command "ISSUED $id")"
check "ADD: two numbers issued" [ "$(wc -w <<<"$numbers")" = 2 ]
read -r n1 n2 <<<"$numbers"
lower() { tr 'A-F' 'a-f' <<<"$1"; }

submit --action confirm --conf1 "  $(lower "$n1") " --conf2 "$(lower "$n2")"
check "CONFIRM: the code of the issued numbers is accepted" contains "$o" "is now listed."

# A consistent pair that the server did not issue: the check passes, the server refuses the code.
submit --action confirm --conf1 1A2B3C4D --conf2 000EF0DD
check "CONFIRM: numbers not issued give message B" \
  contains "$o" "The Server may be busy or under maintenance."
check "CONFIRM: the server answered 403" [ "$(id_server_command LASTSTATUS)" = 403 ]

submit --action confirm --conf1 1A2B3C4D0 --conf2 000EF0DD
check "CONFIRM: nine characters are refused before sending" \
  contains "$o" "message: Confirmation Numbers Not Correct."

# Silent (the receive time-out, a failed connection), closed, without header end, 404 and nothing
# listening: each offers to save the entry.
for mode in silent close noheader notfound; do
  id_server_command "MODE $mode" >/dev/null
  submit --action add --answer yes --save "$(hostpath "$work/$mode.ent")"
  if [ $mode = silent ]; then
    check "$mode: message A" contains "$o" "The Internet link may be down."
  else
    check "$mode: message B" contains "$o" "The Server may be busy or under maintenance."
  fi
  check "$mode: saved" contains "$o" "message: Your data has been saved to a file"
  check "$mode: the saved entry is the request sent, byte for byte" \
    [ "$(od -An -tx1 -v "$work/$mode.ent" | tr -d ' \n')" = "$(id_server_command LAST)" ]
  capture v testkit request-verify "$(hostpath "$work/$mode.ent")"
  check "$mode: the saved entry verifies" contains "$v" "result: 0"
done
id_server_command "MODE normal" >/dev/null

# A request changed after signing is refused as a notary would refuse it.
python3 - "$work/notfound.ent" "$work/tampered.body" <<'PY'
import sys, urllib.parse
request = open(sys.argv[1], "rb").read().replace(b"$Name: Test Owner", b"$Name: Test 0wner")
open(sys.argv[2], "wb").write(b"Action=0&data=\r\n" + urllib.parse.quote_plus(request, safe="").encode())
PY
capture o testkit post "http://127.0.0.1/cgi-bin/submitid.cgi" --port "$ID_HTTP_PORT" \
  --body "$(hostpath "$work/tampered.body")"
check "a changed request is refused with 403" [ "$(head -n 1 <<<"$o")" = 403 ]
check "as one that does not verify" contains "$o" "The request does not verify"
run testkit settings set "$settings_key" IdSubmitPort --number "$ID_CLOSED_PORT" >/dev/null
submit --action add --answer no
check "nothing listening: message A" contains "$o" "The Internet link may be down."
check "nothing listening: the dialog stays open with its title" \
  contains "$o" "title: Submit Your Signature to ID Server - Please enter information to be submitted."
run testkit settings set "$settings_key" IdSubmitPort --number "$ID_HTTP_PORT" >/dev/null

printf 'list\r\n' >"$sig/$id.cel"
submit --action revoke
check "REVOKE: accepted" contains "$o" "has been revoked."
check "REVOKE: the files are in revoked/" \
  [ -f "$sig/revoked/$id.key" ] && [ -f "$sig/revoked/$id.txt" ] && [ -f "$sig/revoked/$id.cel" ]
check "REVOKE: and gone from the folder" [ ! -e "$sig/$id.key" ] && [ ! -e "$sig/$id.cel" ]

finish
