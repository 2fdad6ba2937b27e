#!/usr/bin/env bash
# vanesign against a loop of vanecli runs over the same files in the same run (one key, the pass
# phrase by -p, warm cache, a new output folder for each run): 1,000 files of 1 MiB and 10 files
# of 1 GiB, each time and the loop's time as a multiple of vanesign's (targets: 8 and 4 with 15
# cores); vanesign's peak memory (limit 64 MiB); and vanesign.exe under Wine against the native
# program on the small files (target: at most 1.3), when the Windows build is there.
# QVN_BENCH_VANESIGN_SMALL (count) and QVN_BENCH_VANESIGN_LARGE_MIB (size of each of the 10 large
# files) choose other inputs.
set -euo pipefail
: "${QVN_BENCH_BIN:?}" "${QVN_NATIVE_BIN:?}"
small_count="${QVN_BENCH_VANESIGN_SMALL:-1000}"
large_mib="${QVN_BENCH_VANESIGN_LARGE_MIB:-1024}"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench-vanesign.XXXXXX")"
session=""
cleanup() {
  [ -n "$session" ] && (eval "$session" && bash "$top/scripts/wine-session.sh" stop) || true
  rm -rf "$work"
}
trap cleanup EXIT
export QVN_SETTINGS_FILE="$work/settings.reg"
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
key="$(make_key "$work" 6)"
cores="$(nproc)"

mkdir -p "$work/small" "$work/large"
python3 - "$work/small" "$small_count" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
block = os.urandom(1 << 20)
for i in range(count):
    with open(os.path.join(folder, f"f{i:04d}.bin"), "wb") as f:
        f.write(block[i % 4096:] + block[:i % 4096])
PY
for i in $(seq 0 9); do head -c "$((large_mib << 20))" /dev/urandom >"$work/large/l$i.bin"; done
sync

batch() { rm -rf "$work/out"; sync; seconds "$QVN_BENCH_BIN/vanesign" "-k$key" -pbench -q -o "$work/out" "$1"; }
loop() {
  rm -rf "$work/out"
  mkdir -p "$work/out"
  sync
  local start end
  start="$EPOCHREALTIME"
  for f in "$1"/*; do
    "$QVN_BENCH_BIN/vanecli" "-k$key" -pbench "$f" "$work/out/${f##*/}" >/dev/null 2>&1
  done
  end="$EPOCHREALTIME"
  python3 -c "print(f'{$end - $start:.3f}')"
}

for set in small large; do
  cat "$work/$set"/* >/dev/null
  ours=() theirs=()
  runs=3
  [ "$set" = large ] && runs=1
  for _ in $(seq 1 "$runs"); do
    ours+=("$(batch "$work/$set")")
    theirs+=("$(loop "$work/$set")")
  done
  o="$(best "${ours[@]}")" t="$(best "${theirs[@]}")"
  what="$small_count files of 1 MiB"
  [ "$set" = large ] && what="10 files of $large_mib MiB"
  python3 -c "print(f'$what on $cores cores: vanesign {$o:.2f} s, a loop of vanecli {$t:.2f} s, {$t / $o:.2f} times as fast')"
done

rm -rf "$work/out"
peak="$(/usr/bin/time -f %M "$QVN_BENCH_BIN/vanesign" "-k$key" -pbench -q -o "$work/out" "$work/large" 2>&1 >/dev/null | tail -n 1)"
python3 -c "print(f'vanesign peak memory over 10 files of $large_mib MiB on $cores workers: {$peak / 1024:.1f} MiB; limit 64 MiB')"

exe="$top/build/win32/bin/vanesign.exe"
if [ -f "$exe" ] && command -v wine >/dev/null; then
  session="$(bash "$top/scripts/wine-session.sh" start)"
  eval "$session"
  wkey="Z:${key//\//\\}"
  wine_batch() {
    rm -rf "$work/out"
    sync
    seconds "$top/scripts/wine-run.sh" "$exe" "-k$wkey" -pbench -q -o "Z:${work//\//\\}\\out" \
      "Z:${work//\//\\}\\small"
  }
  wine_batch >/dev/null  # the first start of a prefix pays for more than the program
  native=() wined=()
  for _ in 1 2 3; do
    native+=("$(batch "$work/small")")
    wined+=("$(wine_batch)")
  done
  n="$(best "${native[@]}")" w="$(best "${wined[@]}")"
  python3 -c "print(f'vanesign.exe under Wine on $small_count files of 1 MiB: {$w:.2f} s, native {$n:.2f} s, ratio {$w / $n:.2f}; target 1.3')"
else
  echo "vanesign.exe under Wine: not measured (no Windows build in build/win32)"
fi
