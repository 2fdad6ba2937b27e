#!/usr/bin/env bash
# The self-extractor stub, single-threaded (threads do not fit in its 65,536 bytes), under Wine
# against Info-ZIP's unzip -q natively on the same archive: the 4,000-file payload, then a 1 GiB
# self-extractor, whose check of its own signature (a run refused after the check) is timed apart.
# bench/extract/stubs.sh PAYLOAD.zip: needs the Windows build (build/win32) and Wine.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/../.." && pwd)"
. "$here/../lib.sh"
payload="$1"
stub="$top/build/win32/bin/sfx.bin"
[ -f "$stub" ] || { echo "stubs: no Windows build, skipped"; exit 0; }
command -v wine >/dev/null || { echo "stubs: no Wine, skipped"; exit 0; }
scratch="$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench-stubs.XXXXXX")"
unset QVN_WINE_ROOT WINEPREFIX
eval "$(bash "$top/scripts/wine-session.sh" start)"
. "$top/scripts/wine-env.sh"
cleanup() { bash "$top/scripts/wine-session.sh" stop >/dev/null 2>&1 || true; rm -rf "$scratch"; }
trap cleanup EXIT
winpath() { local p="${1//\//\\}"; printf 'Z:%s' "$p"; }

key="$(make_key "$scratch" 28)"
# stubbed ZIP EXE: a signed self-extractor of the archive that overwrites without asking.
stubbed() {
  "$QVN_NATIVE_BIN/testkit" stubbed "$stub" "$1" "$2" --flags 1 --t1 '\unzipped\' \
    --key "$key" --pass bench >/dev/null
}
# compare WHAT EXE ZIP: best of three of each, the folders emptied between runs (not timed).
compare() {
  local ours=() ref=() t
  for _ in 1 2 3; do
    rm -rf "$scratch/o" "$scratch/u"
    t="$(seconds wine "$2" /S "/D=$(winpath "$scratch/o")\\")"
    [ -n "$(ls -A "$scratch/o" 2>/dev/null)" ] || { echo "stubs: $1: nothing unpacked" >&2; exit 1; }
    ours+=("$t")
    ref+=("$(seconds unzip -q -o "$3" -d "$scratch/u")")
  done
  local o r
  o="$(best "${ours[@]}")"
  r="$(best "${ref[@]}")"
  python3 -c "print(f'stub $1 under Wine: {$o:.2f} s, unzip -q natively {$r:.2f} s, speed ratio {$r / $o:.2f}')"
}

stubbed "$payload" "$scratch/payload.exe"
compare "4,000-file payload" "$scratch/payload.exe" "$payload"
rm -rf "$scratch/o" "$scratch/u"

head -c $((1 << 30)) /dev/urandom >"$scratch/big.bin"
(cd "$scratch" && zip -q -0 big.zip big.bin && rm big.bin)
stubbed "$scratch/big.zip" "$scratch/big.exe"
checks=()
for _ in 1 2 3; do
  # The root of a drive is refused after the check, before anything is unpacked.
  checks+=("$(seconds wine "$scratch/big.exe" /S '/D=C:\')")
done
check="$(best "${checks[@]}")"
size="$(stat -c %s "$scratch/big.exe")"
python3 -c "print(f'stub check of a {$size / 2**30:.2f} GiB self-extractor under Wine: {$check:.2f} s ({$size / 2**20 / $check:.0f} MiB/s, one read)')"
compare "1 GiB self-extractor (check and extraction)" "$scratch/big.exe" "$scratch/big.zip"
