# What stands under the output's name decides how the console signer writes it: a FIFO (also
# through a link, as /dev/stdout is one) is written into in one pass and a reader that goes away
# early is a failed write (exit 4); a regular file is replaced. A scratch FIFO stands for a device.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

id="$(make_key "$work/k.key" "pass" 6)"
key="$work/k.key"
head -c 3000000 /dev/urandom >"$work/in.bin"
mkfifo "$work/fifo"
ln -s "$work/fifo" "$work/stdout"
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

cat "$work/fifo" >"$work/received.bin" &
reader=$!
capture o vanecli "-k$key" -ppass "$work/in.bin" "$work/stdout"
wait "$reader"
check "through a link to a FIFO: signed (exit 0)" [ "$status" -eq 0 ]
check "the link and the FIFO stay" [ -L "$work/stdout" -a -p "$work/fifo" ]
capture v testkit verify "$work/received.bin"
check "the reader got the whole signed file" [ "$status" -eq 0 ]
check "by the output's name" contains "$v" "file: stdout"
check "no working copy left in the scratch folder" [ -z "$(ls -A "$TMPDIR")" ]
check "nothing written beside the FIFO" [ "$(ls -A "$work" | grep -c '^qvn')" -eq 0 ]

head -c 1 "$work/fifo" >/dev/null &
reader=$!
capture o vanecli "-k$key" -ppass "$work/in.bin" "$work/fifo"
wait "$reader" || true
check "a reader that closes early: exit 4" [ "$status" -eq 4 ]
check "with the failed write's message" contains "$o" "Error creating output file. The output directoty "
check "never reported as signed" bash -c '! grep -q "successfully signed" <<<"$1"' _ "$o"
check "the FIFO is still a FIFO" [ -p "$work/fifo" ]
check "no working copy left" [ -z "$(ls -A "$TMPDIR")" ]

# A socket cannot be opened for writing: reported, never replaced by a file.
python3 -c "import socket,sys; s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1])" "$work/sock"
capture o vanecli "-k$key" -ppass "$work/in.bin" "$work/sock"
check "a socket: exit 4, still a socket" [ "$status" -eq 4 -a -S "$work/sock" ]

finish
