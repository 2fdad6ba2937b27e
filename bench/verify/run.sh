#!/usr/bin/env bash
# Verifies a 1 GiB signed file in binary and in text mode with vaneverify, each beside md5sum of the
# same file in the same run (best of three, warm cache), and reports vaneverify's peak memory for a
# small and the large files. Prints each time and its ratio to md5sum (1.0 means as fast). Then
# checks 1,000 signed files of 1 MiB with -j (one worker per processor the run may use) beside a
# sequential run of the same files, and prints how many times faster the parallel run is.
# QVN_BENCH_VERIFY_MIB sets another file size in MiB, QVN_BENCH_VERIFY_FILES another count of small
# files; QVN_BENCH_VERIFY_ONLY=many runs the many-files part alone.
set -euo pipefail
: "${QVN_BENCH_BIN:?}" "${QVN_NATIVE_BIN:?}"
mib="${QVN_BENCH_VERIFY_MIB:-1024}"
work="$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench-verify.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export QVN_SETTINGS_FILE="$work/settings.reg"
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
key="$(make_key "$work" 6)"
sign() { "$QVN_BENCH_BIN/vanecli" "-k$key" -pbench "$@" >/dev/null; }

# many_files: 1,000 files of 1 MiB, sequentially and with -j, best of three each.
many_files() {
  local count="${QVN_BENCH_VERIFY_FILES:-1000}" files=() seq=() par=() i
  mkdir -p "$work/many"
  head -c $((1 << 20)) /dev/urandom >"$work/many/in.bin"
  sign "$work/many/in.bin" "$work/many/0.bin"
  for ((i = 1; i < count; i++)); do cp "$work/many/0.bin" "$work/many/$i.bin"; done
  for ((i = 0; i < count; i++)); do files+=("$work/many/$i.bin"); done
  cat "${files[@]}" >/dev/null  # warm the cache
  "$QVN_BENCH_BIN/vaneverify" -q -j 0 "${files[@]}"
  for _ in 1 2 3; do
    seq+=("$(seconds "$QVN_BENCH_BIN/vaneverify" -q "${files[@]}")")
    par+=("$(seconds "$QVN_BENCH_BIN/vaneverify" -q -j 0 "${files[@]}")")
  done
  local s p cores
  s="$(best "${seq[@]}")" p="$(best "${par[@]}")"
  cores="$(nproc)"
  python3 -c "print(f'{$count} files of 1 MiB: sequential {$s:.2f} s, -j 0 ({$cores} processors) {$p:.2f} s, {$s / $p:.2f}x the sequential run (target 8x with 15)')"
  rm -rf "$work/many"
}
if [ "${QVN_BENCH_VERIFY_ONLY:-}" = many ]; then
  many_files
  exit 0
fi
make_signing_inputs "$work" "$mib"
sign "$work/big.bin" "$work/signed.bin"
sign -t "$work/big.txt" "$work/signed.txt"
sign -t "$work/small.txt" "$work/signed-small.txt"
rm -f "$work/big.bin" "$work/big.txt"
"$QVN_BENCH_BIN/vaneverify" -q "$work/signed.bin" "$work/signed.txt" "$work/signed-small.txt"

sync
cat "$work/signed.bin" "$work/signed.txt" >/dev/null  # warm the cache
for mode in binary text; do
  file="$work/signed.bin"
  [ "$mode" = text ] && file="$work/signed.txt"
  md5=() ours=()
  for _ in 1 2 3; do
    md5+=("$(seconds md5sum "$file")")
    ours+=("$(seconds "$QVN_BENCH_BIN/vaneverify" -q "$file")")
  done
  m="$(best "${md5[@]}")" o="$(best "${ours[@]}")"
  python3 -c "print(f'$mode verification of $mib MiB: vaneverify {$o:.2f} s, md5sum {$m:.2f} s, ratio {$o / $m:.3f}')"
done

peak() { /usr/bin/time -f %M "$QVN_BENCH_BIN/vaneverify" -q "$@" 2>&1 >/dev/null | tail -n 1; }
small="$(peak "$work/signed-small.txt")"
large="$(peak "$work/signed.bin")"
large_text="$(peak "$work/signed.txt")"
python3 -c "print(f'vaneverify peak memory: {$small / 1024:.1f} MiB (small file), {$large / 1024:.1f} MiB ($mib MiB binary), {$large_text / 1024:.1f} MiB ($mib MiB text); limit 16 MiB')"

many_files
