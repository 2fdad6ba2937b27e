#!/usr/bin/env bash
# Builds archives of two trees (many small files; a few large ones) with our ZIP writer and with
# Info-ZIP's zip -r -6 -q, and prints the time ratio (zip's time / ours: above 1.0 faster) and the
# size ratio (ours / zip's: below 1.0 smaller): with one worker on one processor (taskset), and
# with a worker per processor.
set -euo pipefail
scratch="$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench-zip.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/small" "$scratch/large" "$scratch/out"
python3 "$(dirname "${BASH_SOURCE[0]}")/../make_tree.py" "$scratch/small" "$scratch/large" 15
cores="$(nproc)"
pin=""
if command -v taskset >/dev/null; then pin="taskset -c 0"; fi
for kind in small large; do
  rm -f "$scratch/out/"*.zip
  # The one-worker run and zip (single-threaded) share one processor; the other run has them all.
  out="$(export QVN_ZIP_TREE="$scratch/$kind" QVN_ZIP_OUTPUT_DIR="$scratch/out"
    $pin "$QVN_BENCH_BIN/bench_zip" --benchmark_format=csv --benchmark_filter='Ours/1|InfoZipZip' 2>/dev/null
    "$QVN_BENCH_BIN/bench_zip" --benchmark_format=csv --benchmark_filter='Ours/0' 2>/dev/null)"
  echo "$out" | python3 -c '
import csv, os, sys
kind, cores, out = sys.argv[1], sys.argv[2], sys.argv[3]
best = {}
for r in csv.reader(sys.stdin):
    if len(r) < 5 or r[0] == "name" or r[0].endswith(("_mean", "_median", "_stddev", "_cv")):
        continue
    parts = r[0].split("/")
    key = parts[0] + ("/" + parts[1] if len(parts) > 1 and parts[1].isdigit() else "")
    t = float(r[2])  # real time, ms
    best[key] = min(best.get(key, t), t)
ref = best["InfoZipZip"]
size_ref = os.path.getsize(os.path.join(out, "infozip.zip"))
what = "4,000 small files" if kind == "small" else "3 x 24 MiB text + 16 MiB random"
for key, name, label in (("Ours/1", "ours-1.zip", "one processor"), ("Ours/0", "ours-all.zip", cores + " workers")):
    size = os.path.getsize(os.path.join(out, name))
    print(f"zip {what}, {label}: ours {best[key]:.0f} ms, zip -6 {ref:.0f} ms, "
          f"time ratio {ref / best[key]:.2f}, size ratio {size / size_ref:.4f} "
          f"(targets: one processor >= 1.0 and <= 1.01; 4+ cores >= 3.0)")
' "$kind" "$cores" "$scratch/out"
done
