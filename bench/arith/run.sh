#!/usr/bin/env bash
# Prints each of ours beside its anchor and the time ratio (ours / anchor; 1.0 means as fast, below
# 1.0 faster): the best of two runs for the per-call figures, medians over the entropy pools for
# key generation.
set -euo pipefail
out="$("$QVN_BENCH_BIN/bench_arith" --benchmark_format=csv 2>/dev/null)"
echo "$out" | python3 -c '
import csv, sys
rows = [r for r in csv.reader(sys.stdin) if len(r) > 4 and r[0] != "name"]
best = {}
for r in rows:
    name = r[0]
    if "_mean" in name or "_stddev" in name or "_cv" in name:
        continue
    kind = name.split("/")[0].replace("_median", "")
    t = float(r[3])  # cpu_time in the row unit
    unit = r[4]
    t *= {"ns": 1e-3, "us": 1.0, "ms": 1e3}.get(unit, 1.0)  # to microseconds
    best[kind] = min(best.get(kind, float("inf")), t)
def line(what, ours, ref, anchor):
    print(f"{what}: ours {best[ours]:.1f} us, {anchor} {best[ref]:.1f} us, ratio {best[ours]/best[ref]:.3f}")
line("loongexpmod 16 words", "ExpModOurs", "ExpModGmp", "GMP mpz_powm")
line("signMessage", "SignOurs", "SignOpenSsl", "OpenSSL RSA-1024 private op")
line("key generation (median of pools)", "KeyGenOurs", "KeyGenGmp", "the same search with GMP")
line("key generation, for context", "KeyGenOurs", "KeyGenOpenSsl",
     "OpenSSL RSA-1024 keygen (64 Miller-Rabin rounds per 512-bit prime in OpenSSL 3, ours 5)")
'
