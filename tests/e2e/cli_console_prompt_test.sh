# The pass-phrase prompt at a real console (a tmux pane): no echo, one "*" per character, a wrong
# phrase asked again, ESC ends with exit code 1.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

command -v tmux >/dev/null || { echo "tmux missing"; exit 1; }
id="$(make_key "$work/k.key" "open sesame" 4)"
key="$(hostpath "$work/k.key")"
echo data >"$work/in.txt"
socket="qvn-e2e-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# start_prompt NAME: runs vanecli in a detached pane; its exit code lands in $work/NAME.rc.
start_prompt() {
  local name="$1" program="$QVN_BIN/vanecli$QVN_EXE"
  local runner=""
  [ -n "$QVN_RUN" ] && runner="$QVN_RUN"
  tmux -L "$socket" new-session -d -s "$name" -x 200 -y 50 \
    "$runner '$program' '-k$key' '$(hostpath "$work/in.txt")' '$(hostpath "$work/out.txt")'; echo \$? >'$work/$name.rc'; sleep 30"
}

screen_of() { tmux -L "$socket" capture-pane -p -t "$1" | tr -d '\r'; }

# wait_for NAME TEXT: up to 30 s for TEXT to appear in the pane.
wait_for() {
  for _ in $(seq 1 150); do
    screen_of "$1" | grep -qF -- "$2" && return 0
    sleep 0.2
  done
  return 1
}

wait_rc() {
  for _ in $(seq 1 150); do
    [ -s "$work/$1.rc" ] && { cat "$work/$1.rc"; return 0; }
    sleep 0.2
  done
  echo timeout
}

start_prompt esc
check "prompt shows the key file" wait_for esc "Please enter pass phrase for signature file:"
tmux -L "$socket" send-keys -t esc -l "wrong"
check "one asterisk per character" wait_for esc "*****"
# Wine's terminal console leaves the terminal's own echo on while no read is pending, so keys that
# arrive early can show there; the program itself never echoes them.
if [ "${QVN_WINDOWS:-OFF}" != ON ]; then
  check "the typed text is not shown" bash -c '! grep -q wrong <<<"$1"' _ "$(screen_of esc)"
else
  skip "the typed text is not shown" "Wine's terminal console echoes keys typed before the read"
fi
tmux -L "$socket" send-keys -t esc Enter
check "a wrong phrase is reported" wait_for esc "Pass phrase is not correct! Please try again.(Press ESC to exit)"
# Wine's terminal console holds a lone ESC back as the start of an escape sequence, so the key
# never reaches the program there; the Windows console delivers it at once.
if [ "${QVN_WINDOWS:-OFF}" != ON ]; then
  tmux -L "$socket" send-keys -t esc Escape
  check "ESC exits 1" [ "$(wait_rc esc)" = 1 ]
else
  skip "ESC exits 1" "Wine's terminal console holds a lone ESC back"
fi

start_prompt ok
wait_for ok "Please enter pass phrase" || true
tmux -L "$socket" send-keys -t ok -l "open sesame"
tmux -L "$socket" send-keys -t ok Enter
check "the right phrase unlocks" wait_for ok "Using Signature: $id"
check "exit 0 after unlocking" [ "$(wait_rc ok)" = 0 ]

finish
