# The lookup page of vaneid in a real browser (headless Chromium): a confirmed entry whose fields
# hold <script> and non-ASCII letters, a revoked one, and an unknown ID, each kept as a picture
# beside the GUI pictures (QVN_SCREENSHOTS, default tests/ui/screenshots of the build).
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$QVN_SOURCE/tests/servers/vaneid.sh"
trap 'stop_vaneid; rm -rf "$work"' EXIT
shots="${QVN_SCREENSHOTS:-$QVN_BIN/../tests/ui/screenshots}"
mkdir -p "$shots"
browser="$(command -v chromium || true)"
if [ -z "$browser" ]; then
  echo "skipped - chromium is not installed (scripts/install-deps.sh)"
  exit 0
fi

start_vaneid "$work" "sqlite:$work/entries.db"
settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
run testkit settings set "$settings_key" IdSubmitUrl --text "http://127.0.0.1/cgi-bin/submitid.cgi" >/dev/null
run testkit settings set "$settings_key" IdSubmitPort --number "$VANEID_PORT" >/dev/null
sig="$work/sig"
mkdir -p "$sig"
pass="browser phrase"

# register SEED NAME: a confirmed entry for a new key; prints its ID.
register() {
  local id n1 n2 mail
  id="$(make_key "$work/k.key" "$pass" "$1")"
  mv "$work/k.key" "$sig/$id.key"
  printf 'public\r\n' >"$sig/$id.txt"
  capture o testkit id-submit "$sig/" --id "$id" --pass "$pass" --action add --name "$2" \
    --email owner@example.org
  mail="$(grep -l "ID = $id" "$work"/outbox/*.eml)"
  n1="$(sed -n 's/^Conf\. #1: \([0-9A-F]\{8\}\)\r$/\1/p' "$mail")"
  n2="$(sed -n 's/^Conf\. #2: \([0-9A-F]\{8\}\)\r$/\1/p' "$mail")"
  capture o testkit id-submit "$sig/" --id "$id" --pass "$pass" --action confirm --conf1 "$n1" --conf2 "$n2"
  printf '%s\n' "$id"
}
shown=$(register 41 'Åse Ærø <script>document.title="pwned"</script>')
revoked=$(register 43 'Revoked Owner')
capture o testkit id-submit "$sig/" --id "$revoked" --pass "$pass" --action revoke
unknown="ABCD-EFGH-IJKLM--NOPQ-RSTU-VWXYZ"

page() {
  local name="$1" id="$2"
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --window-size=900,600 --screenshot="$shots/lookup-$name.png" \
    "http://127.0.0.1:$VANEID_PORT/id/$id?format=html" >/dev/null 2>&1 || true
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --dump-dom \
    "http://127.0.0.1:$VANEID_PORT/id/$id?format=html" 2>/dev/null || true
}
dom="$(page confirmed "$shown")"
check "confirmed: the page shows the state" contains "$dom" '<p class="state confirmed">Confirmed</p>'
check "confirmed: <script> in a field is shown as text" \
  contains "$dom" '&lt;script&gt;document.title="pwned"&lt;/script&gt;'
lacks() { ! contains "$1" "$2"; }
check "confirmed: the script did not run" lacks "$dom" "<title>pwned</title>"
check "confirmed: non-ASCII letters arrive whole" contains "$dom" "Åse Ærø"
dom="$(page revoked "$revoked")"
check "revoked: unmistakable" contains "$dom" '<p class="state revoked">REVOKED on '
dom="$(page unknown "$unknown")"
check "unknown: not listed" contains "$dom" "Not listed"
for name in confirmed revoked unknown; do
  check "picture of the $name page kept" [ -s "$shots/lookup-$name.png" ]
done
finish
