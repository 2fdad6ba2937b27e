#!/usr/bin/env bash
# vanesign against a loop of vanecli runs over the same files in the same run (one key, the pass
# phrase by -p, warm cache, a new output folder for each run): 1,000 files of 1 MiB and 10 files
# of 1 GiB, each time and the loop's time as a multiple of vanesign's (targets: 8 and 4 with 15
# cores); vanesign's peak memory (limit 64 MiB); and vanesign.exe under Wine against the native
# program on the small files (target: at most 1.3), when the Windows build is there.
#
# The large files are timed twice. With the outputs on the disk, 10 GiB of new outputs exceed the
# kernel's dirty-page allowance (vm.dirty_ratio of the available memory), so once the allowance is
# used up every writer, vanesign's workers and each vanecli alike, goes at the disk's writeback
# speed: then the disk is what is measured, not the signers. With the outputs on a memory file
# system (/dev/shm) nothing waits for the disk, and the figure is what the processors allow. Both
# programs are timed under the same conditions in each of the two; the inputs stay on the disk,
# read from the cache. The second is left out when memory is too short to hold the outputs.
#
# QVN_BENCH_VANESIGN_SMALL (count) and QVN_BENCH_VANESIGN_LARGE_MIB (size of each of the 10 large
# files) choose other inputs; QVN_BENCH_VANESIGN_MEMORY_DIR another memory file system.
set -euo pipefail
: "${QVN_BENCH_BIN:?}" "${QVN_NATIVE_BIN:?}"
small_count="${QVN_BENCH_VANESIGN_SMALL:-1000}"
large_mib="${QVN_BENCH_VANESIGN_LARGE_MIB:-1024}"
memory_dir="${QVN_BENCH_VANESIGN_MEMORY_DIR:-/dev/shm}"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench-vanesign.XXXXXX")"
memory_out=""
session=""
cleanup() {
  [ -n "$session" ] && (eval "$session" && bash "$top/scripts/wine-session.sh" stop) || true
  [ -n "$memory_out" ] && rm -rf "$memory_out"
  rm -rf "$work"
}
trap cleanup EXIT
export QVN_SETTINGS_FILE="$work/settings.reg"
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
key="$(make_key "$work" 6)"
cores="$(nproc)"

# Distinct contents, written from one random block: drawing 10 GiB from the system's random
# source would cost minutes of processor time and change nothing that is measured.
mkdir -p "$work/small" "$work/large"
python3 - "$work/small" "$small_count" "$work/large" "$large_mib" <<'PY'
import os, sys
small, count, large, mib = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
block = os.urandom(1 << 20)
for i in range(count):
    with open(os.path.join(small, f"f{i:04d}.bin"), "wb") as f:
        f.write(block[i % 4096:] + block[:i % 4096])
for i in range(10):
    with open(os.path.join(large, f"l{i}.bin"), "wb") as f:
        for k in range(mib):
            cut = (i * 7919 + k * 104729) % len(block)
            f.write(block[cut:] + block[:cut])
PY
sync

# batch FOLDER OUT: seconds of one vanesign run into OUT (made afresh); its peak memory in
# $work/peak.
batch() {
  rm -rf "$2"
  sync
  local start end
  start="$EPOCHREALTIME"
  /usr/bin/time -o "$work/peak" -f %M "$QVN_BENCH_BIN/vanesign" "-k$key" -pbench -q -o "$2" "$1" \
    >/dev/null 2>&1
  end="$EPOCHREALTIME"
  python3 -c "print(f'{$end - $start:.3f}')"
}
# loop FOLDER OUT [each]: seconds of one vanecli run per file into OUT (made afresh); with each,
# every output is removed after its run, outside the time, so that the loop never holds more
# memory than one output.
loop() {
  rm -rf "$2"
  mkdir -p "$2"
  sync
  local start end micros=0
  for f in "$1"/*; do
    start="${EPOCHREALTIME/./}"
    "$QVN_BENCH_BIN/vanecli" "-k$key" -pbench "$f" "$2/${f##*/}" >/dev/null 2>&1
    end="${EPOCHREALTIME/./}"
    micros=$((micros + end - start))
    if [ -n "${3:-}" ]; then rm -f "$2/${f##*/}"; fi
  done
  python3 -c "print(f'{$micros / 1e6:.3f}')"
}
ratio() { python3 -c "print(f'$1: vanesign {$2:.2f} s, a loop of vanecli {$3:.2f} s, {$3 / $2:.2f} times as fast')"; }

cat "$work/small"/* >/dev/null
ours=() theirs=()
for _ in 1 2 3; do
  ours+=("$(batch "$work/small" "$work/out")")
  theirs+=("$(loop "$work/small" "$work/out")")
done
ratio "$small_count files of 1 MiB on $cores cores" "$(best "${ours[@]}")" "$(best "${theirs[@]}")"

what="10 files of $large_mib MiB on $cores cores"
cat "$work/large"/* >/dev/null
o="$(batch "$work/large" "$work/out")"
peak="$(tail -n 1 "$work/peak")"
rm -rf "$work/out"
t="$(loop "$work/large" "$work/out")"
rm -rf "$work/out"
allowance="$(awk -v r="$(cat /proc/sys/vm/dirty_ratio)" \
  '/^MemAvailable:/ {printf "%.1f", $2 * r / 100 / 1048576}' /proc/meminfo)"
ratio "$what, outputs on the disk (dirty-page allowance ${allowance} GiB)" "$o" "$t"
python3 -c "print(f'vanesign peak memory over 10 files of $large_mib MiB on {min($cores, 10)} workers: {$peak / 1024:.1f} MiB; limit 64 MiB')"

# The outputs in memory: all ten of vanesign's at once, the loop's one at a time.
need_kib=$(((10 * large_mib + 2048) * 1024))
available_kib="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)"
free_kib="$(df -Pk "$memory_dir" 2>/dev/null | awk 'NR == 2 {print $4}')"
if [ -d "$memory_dir" ] && [ "${free_kib:-0}" -ge "$need_kib" ] && [ "$available_kib" -ge "$need_kib" ]; then
  memory_out="$(mktemp -d "$memory_dir/qvn-bench-vanesign.XXXXXX")"
  cat "$work/large"/* >/dev/null
  o="$(batch "$work/large" "$memory_out/out")"
  rm -rf "$memory_out/out"
  cat "$work/large"/* >/dev/null
  t="$(loop "$work/large" "$memory_out/out" each)"
  rm -rf "$memory_out"
  memory_out=""
  ratio "$what, outputs in memory ($memory_dir)" "$o" "$t"
else
  echo "$what, outputs in memory: not measured (less than $((need_kib >> 20)) GiB free in $memory_dir or in memory)"
fi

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
  native=() wined=() native_start=() wine_start=()
  for _ in 1 2 3; do
    native+=("$(batch "$work/small" "$work/out")")
    wined+=("$(wine_batch)")
    native_start+=("$(seconds "$QVN_BENCH_BIN/vanesign" --version)")
    wine_start+=("$(seconds "$top/scripts/wine-run.sh" "$exe" --version)")
  done
  rm -rf "$work/out"
  n="$(best "${native[@]}")" w="$(best "${wined[@]}")"
  ns="$(best "${native_start[@]}")" ws="$(best "${wine_start[@]}")"
  python3 -c "print(f'vanesign.exe under Wine on $small_count files of 1 MiB: {$w:.2f} s, native {$n:.2f} s, ratio {$w / $n:.2f}; target 1.3')"
  python3 -c "print(f'  of which starting the program (--version): Wine {$ws:.2f} s, native {$ns:.3f} s; without it {$w - $ws:.2f} s against {$n - $ns:.2f} s, ratio {($w - $ws) / ($n - $ns):.2f}')"
else
  echo "vanesign.exe under Wine: not measured (no Windows build in build/win32)"
fi
