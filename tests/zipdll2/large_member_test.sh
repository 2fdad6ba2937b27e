#!/usr/bin/env bash
# A 5 GiB member round-trips through ZIP64 records. The input is a sparse file (little disk room);
# the test is skipped when the scratch disk has less than 1 GiB free.
source "$QVN_SOURCE/tests/e2e/lib.sh"

free_kib="$(df -Pk "$work" | awk 'NR == 2 { print $4 }')"
if [ "$free_kib" -lt $((1024 * 1024)) ]; then
  echo "skipped: less than 1 GiB free in $work"
  exit 0
fi
mkdir "$work/src"
python3 - "$work/src/big.bin" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.truncate(5 << 30)   # zeros, all of them a hole
    f.seek((5 << 30) - 5)
    f.write(b"tail!")
PY
capture output testkit zip "$(hostpath "$work/big.zip")" big.bin --in "$(hostpath "$work/src")"
check "the call succeeds" test "$status" -eq 0
check "unzip -t checks the 5 GiB member" unzip -tqq "$work/big.zip"
check "7z t" bash -c '7z t "$1" >/dev/null' _ "$work/big.zip"
check "Python reads the ZIP64 sizes" python3 - "$work/big.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    (info,) = z.infolist()
    assert info.file_size == 5 << 30, info.file_size
    assert info.compress_size < 64 << 20, info.compress_size
PY
exit $((failures > 0))
