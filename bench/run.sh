#!/usr/bin/env bash
# Builds the Release benchmarks under build/bench and runs every topic, each beside its anchor.
# bench/run.sh [topic...]: only the named topics.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
bash scripts/build.sh bench >/dev/null
bash scripts/build.sh native >/dev/null
export QVN_BENCH_BIN="$top/build/bench/bin" QVN_NATIVE_BIN="$top/build/native/bin"
topics=("$@")
[ ${#topics[@]} -gt 0 ] || for d in bench/*/; do topics+=("$(basename "$d")"); done
for t in "${topics[@]}"; do
  if [ -x "bench/$t/run.sh" ]; then
    echo "== $t"
    bash "bench/$t/run.sh"
  fi
done
