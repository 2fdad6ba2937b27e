#!/usr/bin/env bash
# Runs one Windows program under the test run's Wine prefix (CTest's cross-compiling emulator).
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ -z "${QVN_WINE_ROOT:-}" ]; then
  echo "wine-run.sh: no Wine session; run the tests through scripts/test.sh" >&2
  exit 125
fi
. "$here/wine-env.sh"
exec wine "$@"
