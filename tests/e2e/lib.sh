# Shared helpers of the end-to-end tests. The test run sets QVN_BIN (the programs), QVN_EXE (".exe"
# or ""), QVN_RUN (the Wine wrapper or "") and QVN_WINDOWS (ON under Wine).
set -euo pipefail

: "${QVN_BIN:?}" "${QVN_SOURCE:?}"
QVN_EXE="${QVN_EXE:-}"
QVN_RUN="${QVN_RUN:-}"

work="$(mktemp -d "${TMPDIR:-/tmp}/qvn-e2e.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Native programs keep their settings in a file of this test's own.
export QVN_SETTINGS_FILE="$work/settings.reg"

failures=0

# The path as the program under test must be given it (a Z: path under Wine).
hostpath() {
  if [ "${QVN_WINDOWS:-OFF}" = ON ]; then
    local p="${1//\//\\}"
    printf 'Z:%s' "$p"
  else
    printf '%s' "$1"
  fi
}

# run PROGRAM ARGS...: runs a built program; its output loses the CRs of Windows line ends.
run() {
  local program="$1"
  shift
  if [ -n "$QVN_RUN" ]; then
    "$QVN_RUN" "$QVN_BIN/$program$QVN_EXE" "$@" | tr -d '\r'
    return "${PIPESTATUS[0]}"
  fi
  "$QVN_BIN/$program$QVN_EXE" "$@"
}

# capture VAR PROGRAM ARGS...: runs and keeps the output in VAR and the exit code in status.
status=0
capture() {
  local var="$1"
  shift
  local out
  set +e
  out="$(run "$@" 2>&1)"
  status=$?
  set -e
  printf -v "$var" '%s' "$out"
}

check() {
  local what="$1"
  shift
  if "$@"; then
    echo "ok - $what"
  else
    echo "FAILED - $what"
    failures=$((failures + 1))
  fi
}

contains() { [[ "$1" == *"$2"* ]]; }

count_of() { grep -cF -- "$2" <<<"$1" || true; }

# skip WHAT WHY: a check that cannot run here is reported, and the test then ends as skipped
# (exit 77, the skip code of the script tests) unless another check failed.
skipped=0
skip() {
  echo "skipped - $1 ($2)"
  skipped=$((skipped + 1))
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  if [ "$skipped" -ne 0 ]; then
    echo "all checks that ran passed; $skipped check(s) skipped"
    exit 77
  fi
  echo "all checks passed"
}

# make_key PATH PASS SEED: a real key pair, able to sign, stored as the key file PATH; prints its
# signature ID. The same seed gives the same key.
make_key() {
  local path="$1" pass="$2" seed="$3" dir="$work/keys-$3" entropy="" word id
  RANDOM="$seed"
  for _ in $(seq 1 32); do
    printf -v word '%04X%04X' "$RANDOM" "$RANDOM"
    entropy+="$word"
  done
  mkdir -p "$dir"
  id="$(run testkit genkey "$(hostpath "$dir")" --entropy "$entropy" --from 946684800 \
    --to 1893456000 --pass "$pass" --time 946684800)"
  mv "$dir/$id.key" "$path"
  rm -rf "$dir"
  printf '%s\n' "$id"
}
