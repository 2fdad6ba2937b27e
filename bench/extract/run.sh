#!/usr/bin/env bash
# Makes a payload of many small and a few large members with Info-ZIP's zip, unpacks it with our
# reader and with unzip, and prints both times and the speed ratio (unzip's time / ours; 1.0 means
# as fast, above 1.0 faster): on every processor this shell may use, then on one.
set -euo pipefail
scratch="$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench-extract.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src" "$scratch/payload" "$scratch/out"
python3 "$(dirname "${BASH_SOURCE[0]}")/../make_tree.py" "$scratch/src/docs" "$scratch/src/big" 7
(cd "$scratch/src" && zip -q -r "$scratch/payload/data.sz" .)
size="$(stat -c %s "$scratch/payload/data.sz")"
# report LABEL TARGET [taskset-list]: one run, on the processors named (all when none).
report() {
  local pin=()
  [ -n "${3:-}" ] && pin=(taskset -c "$3")
  QVN_EXTRACT_PAYLOAD_DIR="$scratch/payload" QVN_EXTRACT_OUTPUT_DIR="$scratch/out" \
    "${pin[@]}" "$QVN_BENCH_BIN/bench_extract" --benchmark_format=csv 2>/dev/null |
    python3 -c '
import csv, sys
size = int(sys.argv[1])
best = {}
peak = 0.0
header = []
for r in csv.reader(sys.stdin):
    if r and r[0] == "name":
        header = r
        continue
    if len(r) < 5 or r[0].endswith(("_mean", "_median", "_stddev", "_cv")):
        continue
    kind = r[0].split("/")[0]
    t = float(r[2])  # real time, ms
    best[kind] = min(best.get(kind, t), t)
    if "peak_rss_kib" in header and r[header.index("peak_rss_kib")]:
        peak = max(peak, float(r[header.index("peak_rss_kib")]))
ours, ref = best["Ours"], best["InfoZipUnzip"]
print(f"extract {size / 2**20:.0f} MiB payload (4,000 small, 4 large members), {sys.argv[2]}: "
      f"ours {ours:.0f} ms, unzip {ref:.0f} ms, speed ratio {ref / ours:.2f} (target >= {sys.argv[3]}), "
      f"peak memory of ours {peak / 1024:.1f} MiB (whole process)")
' "$size" "$1" "$2"
}
# The processors this shell may use; the single-processor run takes the first of them.
cpus="$(python3 -c 'import os; print(len(os.sched_getaffinity(0)))')"
first="$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')"
report "$cpus processors" 3
report "one processor" 1.5 "$first"
bash "$(dirname "${BASH_SOURCE[0]}")/stubs.sh" "$scratch/payload/data.sz"
