#!/usr/bin/env bash
# product-version.sh: prints the product's version, as the project's CMakeLists.txt gives it.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sed -n 's/^project(QuorvaneFileSigner VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt"
