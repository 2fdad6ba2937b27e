# Sourced by the topics' run.sh: timing helpers and the inputs that more than one topic uses.

# seconds COMMAND...: wall time of one run.
seconds() {
  local start end
  start="$EPOCHREALTIME"
  "$@" >/dev/null 2>&1
  end="$EPOCHREALTIME"
  python3 -c "print(f'{$end - $start:.3f}')"
}

# best TIME...: the smallest.
best() { python3 -c "import sys; print(min(float(a) for a in sys.argv[1:]))" "$@"; }

# make_key FOLDER SEED: a signature key valid 2000-2030 under the pass phrase "bench", from
# entropy drawn with the seed; prints the key file's path.
make_key() {
  local entropy id
  entropy="$(python3 -c "import random; r = random.Random($2); print(''.join('%08X' % r.getrandbits(32) for _ in range(32)))")"
  id="$("$QVN_NATIVE_BIN/testkit" genkey "$1" --entropy "$entropy" --from 946684800 --to 1893456000 --pass bench)"
  printf '%s/%s.key' "$1" "$id"
}

# make_signing_inputs FOLDER MIB: big.bin (random bytes), big.txt (text lines with blanks and tabs
# to fold) of MIB MiB each, and small.txt.
make_signing_inputs() {
  head -c "$(($2 << 20))" /dev/urandom >"$1/big.bin"
  python3 - "$1/big.txt" "$2" <<'PY'
import sys
line = b'The quick brown fox jumps over the lazy dog.  Signed text\tfolds its blanks.\r\n'
block = line * 13000
size = int(sys.argv[2]) << 20
with open(sys.argv[1], 'wb') as f:
    while f.tell() + len(block) <= size:
        f.write(block)
    f.write(block[:size - f.tell()])
PY
  printf 'a small file\r\n' >"$1/small.txt"
}
