#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time (seconds each, default 60) and reports what it found.
# bench/fuzz.sh [seconds] [target...]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
seconds="${1:-60}"
shift || true
bash scripts/build.sh fuzz >/dev/null
targets=("$@")
[ ${#targets[@]} -gt 0 ] || for f in build/fuzz/bin/fuzz_*; do targets+=("$(basename "$f")"); done
status=0
for t in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$t"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/${t#fuzz_}"
  echo "== $t for ${seconds}s"
  if build/fuzz/bin/"$t" -max_total_time="$seconds" -print_final_stats=1 "$corpus" \
       $( [ -d "$seeds" ] && echo "$seeds" ) >"build/fuzz/$t.log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+.*DONE)' "build/fuzz/$t.log" || true
    echo "$t: no failure"
  else
    echo "$t: FAILURE, see build/fuzz/$t.log"
    tail -n 30 "build/fuzz/$t.log"
    status=1
  fi
done
exit $status
