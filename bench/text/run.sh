#!/usr/bin/env bash
# Text mode against binary mode of the same size: signing with vanecli and verifying with
# vaneverify a 1 GiB text file and a 1 GiB binary file, interleaved, best of five, warm cache; the
# ratio text / binary (1.0 means text costs nothing extra). Then each folding kernel's throughput
# beside MD5's. QVN_BENCH_TEXT_MIB sets another file size in MiB.
set -euo pipefail
: "${QVN_BENCH_BIN:?}" "${QVN_NATIVE_BIN:?}"
mib="${QVN_BENCH_TEXT_MIB:-1024}"
work="$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench-text.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export QVN_SETTINGS_FILE="$work/settings.reg"
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
key="$(make_key "$work" 7)"
make_signing_inputs "$work" "$mib"

sign() { "$QVN_BENCH_BIN/vanecli" "-k$key" -pbench "$@"; }
sign "$work/big.bin" "$work/signed.bin" >/dev/null
sign -t "$work/big.txt" "$work/signed.txt" >/dev/null

sync
cat "$work"/big.* "$work"/signed.* >/dev/null  # warm the cache
declare -A times
for _ in 1 2 3 4 5; do
  for mode in binary text; do
    in="$work/big.bin" signed="$work/signed.bin" flag=()
    [ "$mode" = text ] && in="$work/big.txt" signed="$work/signed.txt" flag=(-t)
    rm -f "$work/out"
    sync
    times[sign-$mode]+=" $(seconds sign "${flag[@]}" "$in" "$work/out")"
    times[verify-$mode]+=" $(seconds "$QVN_BENCH_BIN/vaneverify" -q "$signed")"
  done
done
for op in sign verify; do
  # shellcheck disable=SC2086
  b="$(best ${times[$op-binary]})" t="$(best ${times[$op-text]})"
  python3 -c "print(f'$op $mib MiB: binary {$b:.2f} s, text {$t:.2f} s, ratio text/binary {$t / $b:.3f} (target 1.05)')"
done

"$QVN_BENCH_BIN/bench_text_fold" --benchmark_format=csv 2>/dev/null | python3 -c '
import csv, sys
names = {"0": "portable", "1": "sse2", "2": "ssse3", "3": "avx2"}
rates = {}
for r in csv.reader(sys.stdin):
    if len(r) > 5 and r[0] != "name" and r[5]:
        name = r[0]
        if "kernel:" in name:
            name = "fold " + names.get(name.split("kernel:")[1].split("/")[0], name)
        elif name.startswith("digest/text:"):
            name = "digest of text in " + ("text mode" if name.endswith("1") else "binary mode")
        rates[name] = float(r[5])
md5 = rates.pop("md5")
for name, rate in rates.items():
    print(f"{name}: {rate / 2**20:.0f} MiB/s, {md5 / rate:.3f} of an MD5 over the same bytes")
print(f"md5: {md5 / 2**20:.0f} MiB/s")
'
