# The windowed and the console signer used together never sign twice with one serial number:
# taking turns, and ten signings of each at once; the window's exit keeps the stored number.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
serial() { run testkit settings get "$settings_key" SerialNumber | sed -n 's/^number://p'; }

mkdir -p "$work/sig" "$work/out"
make_key "$work/sig/ann.key" "pass one" 7 >/dev/null
key="$(hostpath "$work/sig/ann.key")"
printf 'Hello,\r\nworld.\r\n' >"$work/in.txt"
input="$(hostpath "$work/in.txt")"
out="$(hostpath "$work/out")"
run testkit settings delete "$settings_key" SerialNumber >/dev/null 2>&1 || true

window() { run testkit window-sign "$key" "$input" "$out" --pass "pass one" "$@"; }
console() { run vanecli "-k$key" "-ppass one" "$input" "$(hostpath "$work/out/$1.bin")" >/dev/null; }
serial_of() { run testkit verify "$(hostpath "$1")" | sed -n 's/^serial: //p'; }
serials() { for f in "$work"/out/*.bin; do serial_of "$f"; done | sort -n | tr '\n' ' '; }

# --- taking turns: each signer goes on from the other's number ---
window --count 2 --prefix a
console b1
window --count 1 --prefix c
console d1
check "the window's exit writes no older number back" [ "$(serial)" = 6 ]
check "turns give 1 to 5, each once" [ "$(serials)" = "1 2 3 4 5 " ]

# --- ten of each at once: two windows of five and ten console runs ---
rm -f "$work"/out/*.bin
pids=()
window --count 5 --prefix w &
pids+=($!)
window --count 5 --prefix v &
pids+=($!)
for n in $(seq 1 10); do
  console "k$n" &
  pids+=($!)
done
ran=0
for pid in "${pids[@]}"; do wait "$pid" && ran=$((ran + 1)); done
check "every signer succeeded" [ "$ran" = 12 ]
check "twenty signed files" [ "$(find "$work/out" -name '*.bin' | wc -l)" = 20 ]
check "at once they sign 6 to 25, each once" [ "$(serials)" = "$(seq 6 25 | tr '\n' ' ')" ]
check "the stored number follows the last" [ "$(serial)" = 26 ]

finish
