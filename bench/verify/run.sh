#!/usr/bin/env bash
# Verifies a 1 GiB signed file in binary and in text mode with vaneverify, each beside md5sum of the
# same file in the same run (best of three, warm cache), and reports vaneverify's peak memory for a
# small and the large files. Prints each time and its ratio to md5sum (1.0 means as fast).
# QVN_BENCH_VERIFY_MIB sets another file size in MiB.
set -euo pipefail
: "${QVN_BENCH_BIN:?}" "${QVN_NATIVE_BIN:?}"
mib="${QVN_BENCH_VERIFY_MIB:-1024}"
work="$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench-verify.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export QVN_SETTINGS_FILE="$work/settings.reg"
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
key="$(make_key "$work" 6)"
make_signing_inputs "$work" "$mib"
sign() { "$QVN_BENCH_BIN/vanecli" "-k$key" -pbench "$@" >/dev/null; }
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
