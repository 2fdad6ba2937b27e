#!/usr/bin/env bash
# Builds both flavours and runs every test: native (with ASan and UBSan) first, then under Wine.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
bash scripts/install-deps.sh
# The sources keep the project's format (bash scripts/check-format.sh --fix rewrites them).
bash scripts/check-format.sh
jobs="${QVN_JOBS:-$(nproc)}"

bash scripts/build.sh native
(cd build/native && ctest --output-on-failure -j "$jobs" --timeout 600)

bash scripts/build.sh win32
eval "$(bash scripts/wine-session.sh start)"
trap 'bash scripts/wine-session.sh stop' EXIT
(cd build/win32 && ctest --output-on-failure -j "$jobs" --timeout 900)
