#!/usr/bin/env bash
# Signs a 1 GiB file with vanecli in binary and in text mode, each beside md5sum of the same file in
# the same run (best of three, warm cache), and reports vanecli's peak memory for a small and the
# large file. Prints each time and its ratio to md5sum (1.0 means as fast).
# QVN_BENCH_SIGN_MIB sets another file size in MiB.
set -euo pipefail
: "${QVN_BENCH_BIN:?}" "${QVN_NATIVE_BIN:?}"
mib="${QVN_BENCH_SIGN_MIB:-1024}"
work="$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench-signing.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export QVN_SETTINGS_FILE="$work/settings.reg"
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
key="$(make_key "$work" 5)"
make_signing_inputs "$work" "$mib"

sign() { "$QVN_BENCH_BIN/vanecli" "-k$key" -pbench "$@" "$work/out"; }

sync  # the new files' writeback would otherwise compete with the runs
cat "$work/big.bin" "$work/big.txt" >/dev/null  # warm the cache
for mode in binary text; do
  file="$work/big.bin" flag=()
  [ "$mode" = text ] && file="$work/big.txt" flag=(-t)
  md5=() ours=() again=()
  for _ in 1 2 3; do
    md5+=("$(seconds md5sum "$file")")
    # A new output, and then signing again onto it, as a user re-signing pays it (the old output's
    # removal included). The writeback of earlier runs is finished outside the timing.
    rm -f "$work/out"
    sync
    ours+=("$(seconds sign "${flag[@]}" "$file")")
    sync
    again+=("$(seconds sign "${flag[@]}" "$file")")
  done
  m="$(best "${md5[@]}")" o="$(best "${ours[@]}")" a="$(best "${again[@]}")"
  python3 -c "print(f'$mode signing of $mib MiB: vanecli {$o:.2f} s new output, {$a:.2f} s onto an existing one, md5sum {$m:.2f} s, ratios {$o / $m:.3f} and {$a / $m:.3f}')"
done

peak() { /usr/bin/time -f %M "$QVN_BENCH_BIN/vanecli" "-k$key" -pbench "$@" 2>&1 >/dev/null | tail -n 1; }
rm -f "$work/out"
small="$(peak "$work/small.txt" "$work/out")"
rm -f "$work/out"
large="$(peak "$work/big.bin" "$work/out")"
rm -f "$work/out"
large_text="$(peak -t "$work/big.txt" "$work/out")"
python3 -c "print(f'vanecli peak memory: {$small / 1024:.1f} MiB (small file), {$large / 1024:.1f} MiB ($mib MiB binary), {$large_text / 1024:.1f} MiB ($mib MiB text); limit 16 MiB')"
