# Sourced by tests: an SMTP sink on loopback that keeps each message as a file.
#   start_smtp_sink DIR  sets SMTP_PORT; messages land in DIR/smtp
#   stop_smtp_sink
smtp_servers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$smtp_servers_dir/server_start.sh"
smtp_sink_pid=""

start_smtp_sink() {
  local dir="$1"
  mkdir -p "$dir/smtp"
  start_server smtp_sink_pid "$dir/smtp-port" "$dir/smtp.log" "the SMTP sink" \
    /usr/bin/python3 "$smtp_servers_dir/smtp_sink.py" --port-file "$dir/smtp-port" \
    --folder "$dir/smtp" || return 1
  read -r SMTP_PORT <"$dir/smtp-port"
  export SMTP_PORT
}

stop_smtp_sink() {
  stop_server "$smtp_sink_pid"
  smtp_sink_pid=""
}
