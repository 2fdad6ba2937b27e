#!/usr/bin/env bash
# Makes a payload of many small and a few large members with Info-ZIP's zip, unpacks it with our
# reader and with unzip, and prints both times and the speed ratio (unzip's time / ours; 1.0 means
# as fast, above 1.0 faster).
set -euo pipefail
scratch="$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench-extract.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src" "$scratch/payload" "$scratch/out"
python3 - "$scratch/src" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(7)
words = [("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))))
         for _ in range(3000)]
def text(n):
    out, size = [], 0
    while size < n:
        w = rng.choice(words)
        out.append(w)
        size += len(w) + 1
    return (" ".join(out))[:n].encode()
for i in range(4000):                      # many small members in nested folders
    d = os.path.join(root, "docs", "part%02d" % (i % 40), "sub%d" % (i % 3))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "file%04d.txt" % i), "wb") as f:
        f.write(text(rng.randint(100, 12000)))
big = os.path.join(root, "big")
os.makedirs(big, exist_ok=True)
for i in range(3):                         # a few large ones
    with open(os.path.join(big, "large%d.txt" % i), "wb") as f:
        for _ in range(24):
            f.write(text(1 << 20))
with open(os.path.join(big, "random.bin"), "wb") as f:
    f.write(rng.randbytes(16 << 20))
PY
(cd "$scratch/src" && zip -q -r "$scratch/payload/data.sz" .)
size="$(stat -c %s "$scratch/payload/data.sz")"
out="$(QVN_EXTRACT_PAYLOAD_DIR="$scratch/payload" QVN_EXTRACT_OUTPUT_DIR="$scratch/out" \
  "$QVN_BENCH_BIN/bench_extract" --benchmark_format=csv 2>/dev/null)"
echo "$out" | python3 -c '
import csv, sys
size = int(sys.argv[1])
best = {}
for r in csv.reader(sys.stdin):
    if len(r) < 5 or r[0] == "name" or r[0].endswith(("_mean", "_median", "_stddev", "_cv")):
        continue
    kind = r[0].split("/")[0]
    t = float(r[2])  # real time, ms
    best[kind] = min(best.get(kind, t), t)
ours, ref = best["Ours"], best["InfoZipUnzip"]
print(f"extract {size / 2**20:.0f} MiB payload (4,000 small, 4 large members): "
      f"ours {ours:.0f} ms, unzip {ref:.0f} ms, speed ratio {ref / ours:.2f} (target >= 0.9)")
' "$size"
