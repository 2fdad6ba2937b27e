#!/usr/bin/env bash
# check-format.sh: fails when a C or C++ file of the checkout differs from what clang-format (with
# the project's .clang-format) makes of it. `bash scripts/check-format.sh --fix` rewrites them.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
fi
