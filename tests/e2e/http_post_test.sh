# testkit post through the HTTP client: against Python's own http.server (a CGI script answers),
# and against the scripted server for the settings that shape a request.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$QVN_SOURCE/tests/servers/script_server.sh"

settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
clear_settings() {
  local v
  for v in IdServerHost HttpHostHeader HttpReceiveTimeout; do
    run testkit settings delete "$settings_key" "$v" >/dev/null 2>&1 || true
  done
}
http_server_pid=""
cleanup() {
  stop_script_server
  if [ -n "$http_server_pid" ]; then
    kill "$http_server_pid" 2>/dev/null || true
    wait "$http_server_pid" 2>/dev/null || true
  fi
  clear_settings
  rm -rf "$work"
}
trap cleanup EXIT
clear_settings

# Python's http.server on loopback, with one CGI script that reports what it was sent.
mkdir -p "$work/www/cgi-bin"
cat >"$work/www/cgi-bin/submitid.cgi" <<'PY'
#!/usr/bin/env python3
import os, sys
body = sys.stdin.buffer.read(int(os.environ.get("CONTENT_LENGTH") or 0))
sys.stdout.write("Content-Type: text/plain\r\n\r\n")
sys.stdout.write("%s %s %d bytes: %s\r\n" % (os.environ["REQUEST_METHOD"],
                 os.environ.get("CONTENT_TYPE", ""), len(body), body.decode("latin-1")))
PY
chmod +x "$work/www/cgi-bin/submitid.cgi"
# Run as root, http.server starts CGI scripts as nobody, who must reach the script.
chmod go+rx "$work" "$work/www" "$work/www/cgi-bin" "$work/www/cgi-bin/submitid.cgi"
(cd "$work/www" && exec python3 -u -m http.server --cgi --bind 127.0.0.1 0) >"$work/http.log" 2>&1 </dev/null &
http_server_pid=$!
for _ in $(seq 1 100); do
  grep -q 'port [0-9]*' "$work/http.log" 2>/dev/null && break
  sleep 0.1
done
http_port="$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/http.log" | head -n 1)"
check "http.server started" [ -n "$http_port" ]

printf 'Action=0&data=%%0D%%0AName%%3A+Ann' >"$work/body"
body="$(hostpath "$work/body")"
capture o testkit post "http://127.0.0.1/cgi-bin/submitid.cgi?ignored=1" --port "$http_port" --body "$body"
check "http.server: the status comes first" [ "$(head -n 1 <<<"$o")" = 200 ]
check "http.server: the status line" contains "$o" "HTTP/1.0 200 Script output follows"
check "http.server: the body reached the script whole" \
  contains "$o" "POST application/x-www-form-urlencoded 31 bytes: Action=0&data=%0D%0AName%3A+Ann"
capture o testkit post "http://127.0.0.1/index.html" --port "$http_port" --body "$body"
check "http.server: a path that takes no POST gives its status" [ "$(head -n 1 <<<"$o")" = 501 ]
check "http.server: with its error page" contains "$o" "Error code: 501"

# The scripted server shows the settings at work.
start_script_server "$work"
url="http://127.0.0.1/cgi-bin/submitid.cgi"
capture o testkit post "$url" --port "$SERVER_HTTP_PORT" --body "$body"
check "scripted: default reply" [ "$(tr -d '\r' <<<"$o" | tr '\n' ' ')" = "200 HTTP/1.0 200 OK Content-Length: 2  ok " ]
last="$(server_command LAST)"
check "without settings the Host line names the ID server's default host" \
  contains "$last" "$(printf 'Host: ids.brantoval.example\r\n' | od -An -tx1 | tr -d ' \n')"

run testkit settings set "$settings_key" IdServerHost --text ids.test.example
capture o testkit post "$url" --port "$SERVER_HTTP_PORT" --body "$body"
check "the Host line follows IdServerHost" \
  contains "$(server_command LAST)" "$(printf 'Host: ids.test.example\r\n' | od -An -tx1 | tr -d ' \n')"
run testkit settings set "$settings_key" HttpHostHeader --text front.test.example
capture o testkit post "$url" --port "$SERVER_HTTP_PORT" --body "$body"
check "HttpHostHeader overrides it" \
  contains "$(server_command LAST)" "$(printf 'Host: front.test.example\r\n' | od -An -tx1 | tr -d ' \n')"

run testkit settings set "$settings_key" HttpReceiveTimeout --number 1
server_command 'SCRIPT [{"hold": 20000}]' >/dev/null
capture o testkit post "$url" --port "$SERVER_HTTP_PORT" --body "$body"
check "a silent server ends in -10 after HttpReceiveTimeout" [ "$(head -n 1 <<<"$o")" = -10 ]

capture o testkit post "$url" --port "$SERVER_CLOSED_PORT" --body "$body"
check "nothing listening gives -4" [ "$(head -n 1 <<<"$o")" = -4 ]

finish
