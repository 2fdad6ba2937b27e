#!/usr/bin/env bash
# Prints both throughputs and their ratio (ours / OpenSSL; 1.0 means as fast).
set -euo pipefail
out="$("$QVN_BENCH_BIN/bench_md5" --benchmark_format=csv 2>/dev/null)"
echo "$out" | python3 -c '
import csv, sys
rows = [r for r in csv.reader(sys.stdin) if len(r) > 5 and r[0] != "name"]
best = {}
for r in rows:
    kind = r[0].split("/")[0]
    rate = float(r[5]) if r[5] else 0.0  # bytes_per_second
    best[kind] = max(best.get(kind, 0.0), rate)
ours, ref = best["Ours"], best["OpenSsl"]
print(f"MD5 ours {ours/2**20:.0f} MiB/s, OpenSSL {ref/2**20:.0f} MiB/s, ratio {ours/ref:.3f}")
'
