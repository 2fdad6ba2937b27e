# vanesign end to end: a tree with blanks and non-ASCII names signed under an output folder, every
# output verified, the exit codes, text mode by extension, JSON, files signed again, serial numbers
# distinct when vanesign and vanecli run at once; natively also an unreadable file, a descriptor
# limit, an interrupt and a full disk.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
run testkit settings set "$settings_key" UnnotaName --text "Alice Author" >/dev/null
run testkit settings delete "$settings_key" DefZIPKeyFile >/dev/null 2>&1 || true
run testkit settings delete "$settings_key" TempDir >/dev/null 2>&1 || true
id="$(make_key "$work/k.key" "pass" 7)"
key="$(hostpath "$work/k.key")"
h() { hostpath "$1"; }
sign() { capture o vanesign "-k$key" -ppass "$@"; }
field() { sed -n "s/^$2: //p" <<<"$1"; }

tree="$work/tree"
mkdir -p "$tree/sub dir" "$tree/deeper/and deeper"
printf 'plain text\r\n' >"$tree/a b.txt"
printf 'bin\x00\x01' >"$tree/été.bin"
printf 'x\r\n' >"$tree/sub dir/x.txt"
printf 'y' >"$tree/deeper/and deeper/y.dat"

sign -r --text-ext txt -o "$(h "$work/out")" "$(h "$tree")"
check "a tree: exit 0" [ "$status" -eq 0 ]
check "one OK line per file" [ "$(count_of "$o" "OK ")" -eq 4 ]
check "the summary" contains "$o" "Signed: 4, failed: 0, not done: 0"
all_verify=0
for f in "a b.txt" "été.bin" "sub dir/x.txt" "deeper/and deeper/y.dat"; do
  capture v vaneverify "$(h "$work/out/$f")"
  [ "$status" -eq 0 ] || { all_verify=1; echo "$f: $v"; }
done
check "every output verifies with vaneverify, names with blanks and accents" [ "$all_verify" -eq 0 ]
check "the paths below the folder are mirrored" [ -f "$work/out/deeper/and deeper/y.dat" ]
capture v testkit verify "$(h "$work/out/a b.txt")"
check "--text-ext txt: text mode" [ "$(field "$v" sigblock)" = T ]
capture v testkit verify "$(h "$work/out/été.bin")"
check "and binary for the rest" [ "$(field "$v" sigblock)" = B ]
check "the inputs are untouched" cmp -s "$tree/a b.txt" <(printf 'plain text\r\n')

# In place, onto a file already signed: signed again, and still verifies.
cp "$work/out/été.bin" "$work/again.bin"
sign --in-place --json "$(h "$work/again.bin")" "$(h "$work/missing.bin")"
check "in place with one missing file: exit 6" [ "$status" -eq 6 ]
check "a file already signed is signed again" [ "$(run testkit verify "$(h "$work/again.bin")" | grep -c '^sigblock')" -ge 1 ]
capture v vaneverify "$(h "$work/again.bin")"
check "and verifies" [ "$status" -eq 0 ]
json_ok() {
  python3 -c '
import json, sys
rows = [json.loads(l) for l in sys.stdin.read().splitlines() if l.startswith("{")]
files, summary = rows[:-1], rows[-1]
assert [f["status"] for f in files] == ["signed", "failed"], files
assert files[1]["reason"] == "not found"
assert summary["summary"] and summary["signed"] == 1 and summary["failed"] == 1
' <<<"$1"
}
check "--json: one object per file and a summary" json_ok "$o"

# Exit codes before any file is touched.
capture o vanesign "-k$key" -ppass "$(h "$tree")"
check "neither -o nor --in-place: usage (1)" [ "$status" -eq 1 ]
check "says why" contains "$o" "say where the signed files go: -o OUTDIR or --in-place"
capture o vanesign --bogus --in-place x
check "an unknown option: 1, named" [ "$status" -eq 1 ] && check "named" contains "$o" "unknown option: --bogus"
capture o vanesign --help
check "--help: 0 with the exit codes" [ "$status" -eq 0 ] && check "lists them" contains "$o" "Exit codes: 0 all signed"
capture o vanesign --version
check "--version" [ "$status" -eq 0 -a "$o" = "vanesign $(bash "$QVN_SOURCE/scripts/product-version.sh")" ]
capture o vanesign "-k$key" -pwrong --in-place "$(h "$tree/a b.txt")"
check "a wrong -p: 3, nothing signed" [ "$status" -eq 3 ] && check "the input as it was" cmp -s "$tree/a b.txt" <(printf 'plain text\r\n')
capture o vanesign "-k$(h "$work/nokey.key")" -ppass --in-place "$(h "$tree/a b.txt")"
check "no key file: 2" [ "$status" -eq 2 ]
capture o vanesign -ppass --in-place "$(h "$tree/a b.txt")"
check "no key and no default: 2, and says what is missing" [ "$status" -eq 2 ] && check "names it" contains "$o" "(DefZIPKeyFile)"
capture o vanesign "-k$key" -ppass --in-place "@$(h "$work/nolist")"
check "an unreadable list: 4" [ "$status" -eq 4 ]
printf 'pass\n' >"$work/pass.txt"
if [ -n "$QVN_RUN" ]; then
  "$QVN_RUN" "$QVN_BIN/vanesign$QVN_EXE" "-k$key" -o "$(h "$work/piped")" "$(h "$tree/a b.txt")" <"$work/pass.txt" >"$work/piped.log" 2>&1 && rc=0 || rc=$?
else
  "$QVN_BIN/vanesign" "-k$key" -o "$work/piped" "$tree/a b.txt" <"$work/pass.txt" >"$work/piped.log" 2>&1 && rc=0 || rc=$?
fi
check "the pass phrase from a pipe, asked once" [ "$rc" -eq 0 -a "$(grep -c 'Please enter pass phrase' "$work/piped.log")" -eq 1 ]

# Two vanesign runs and three vanecli runs at once never share a serial number.
mkdir -p "$work/many"
for i in $(seq 1 20); do printf '%s' "$i" >"$work/many/f$i.bin"; done
serials="$work/serials"
: >"$serials"
pids=()
for r in 1 2; do
  (run vanesign "-k$key" -ppass -j3 -o "$(h "$work/many-out$r")" "$(h "$work/many")" | sed -n 's/.*(serial \([0-9]*\))$/\1/p' >>"$serials.$r") &
  pids+=($!)
done
for r in 1 2 3; do
  (run vanecli "-k$key" -ppass "$(h "$work/many/f1.bin")" "$(h "$work/cli$r.bin")" | sed -n 's/.*serial number \([0-9]*\) and.*/\1/p' >>"$serials.c$r") &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || true; done
cat "$serials".* >"$serials"
check "43 signatures at once" [ "$(grep -c . "$serials")" -eq 43 ]
check "43 different serial numbers" [ "$(sort -u "$serials" | grep -c .)" -eq 43 ]

if [ "${QVN_WINDOWS:-OFF}" != ON ]; then
  user="$(bash "$QVN_SOURCE/scripts/test-user.sh")"
  perm="$(mktemp -d /tmp/qvn-vanesign-perm.XXXXXX)"
  chmod 755 "$perm"
  cp "$work/k.key" "$perm/k.key"
  printf 'one' >"$perm/readable.txt"
  printf 'two' >"$perm/unreadable.txt"
  chmod 600 "$perm/unreadable.txt"
  chown "$user" "$perm" "$perm/k.key" "$perm/readable.txt"
  set +e
  o="$(cd "$perm" && QVN_SETTINGS_FILE="$perm/settings.reg" TMPDIR="$perm" runuser -u "$user" -- \
    "$QVN_BIN/vanesign" "-k$perm/k.key" -ppass -o "$perm/out" "$perm" 2>&1)"
  status=$?
  set -e
  check "an unreadable file (as $user): exit 6" [ "$status" -eq 6 ]
  check "that file is named as failed" contains "$o" "FAILED $perm/unreadable.txt:"
  check "the readable one is signed" [ -f "$perm/out/readable.txt" -a ! -e "$perm/out/unreadable.txt" ]
  rm -rf "$perm"

  # Progress on a terminal only, and not with -q.
  script -qec "'$QVN_BIN/vanesign' '-k$key' -ppass -o '$work/tty-out' '$work/many'" /dev/null </dev/null >"$work/tty.log" 2>&1 || true
  check "a terminal shows the progress line" grep -q "files [0-9]*/20, " "$work/tty.log"
  script -qec "'$QVN_BIN/vanesign' '-k$key' -ppass -q -o '$work/tty-q' '$work/many'" /dev/null </dev/null >"$work/tty-q.log" 2>&1 || true
  check "-q: none" bash -c '! grep -q "files [0-9]*/20, " "$1"' _ "$work/tty-q.log"
  check "redirected: none" bash -c '! grep -q "MiB/s" <<<"$1"' _ "$o"

  # 2,000 files under a limit of 64 descriptors: a leak of one per file would end the run.
  mkdir -p "$work/lots"
  (cd "$work/lots" && for i in $(seq 1 2000); do printf '%s' "$i" >"f$i"; done)
  set +e
  o="$(ulimit -n 64; "$QVN_BIN/vanesign" "-k$key" -ppass -q -j4 -o "$work/lots-out" "$work/lots" 2>&1 | tail -n 1)"
  set -e
  check "2,000 files with 64 descriptors: all signed" contains "$o" "Signed: 2000, failed: 0"

  # An interrupt: the files done stay, the others are left as they were, no working copy stays.
  mkdir -p "$work/big"
  for i in 1 2 3 4 5 6; do head -c 40000000 /dev/zero >"$work/big/b$i"; done
  "$QVN_BIN/vanesign" "-k$key" -ppass -q -j1 -o "$work/big-out" "$work/big" >"$work/int.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do grep -q '^OK ' "$work/int.log" && break; sleep 0.05; done
  kill -INT "$pid"
  wait "$pid" && rc=0 || rc=$?
  check "interrupted: exit 6" [ "$rc" -eq 6 ]
  check "the summary says so" grep -q "Interrupted: the files not done are left as they were." "$work/int.log"
  check "no working copy left" [ -z "$(find "$work/big-out" -name 'qvn*')" ]
  done_ok=0
  for f in $(sed -n 's/^OK .* -> \(.*\) (serial .*/\1/p' "$work/int.log"); do
    run testkit verify "$f" >/dev/null || done_ok=1
  done
  check "the files signed before it verify" [ "$done_ok" -eq 0 ]
  check "and only they are there" [ "$(find "$work/big-out" -type f | wc -l)" -eq "$(grep -c '^OK ' "$work/int.log")" ]

  # A full disk in mid-run: a small file system of its own.
  mkdir -p "$work/small"
  if mount -t tmpfs -o size=3m tmpfs "$work/small" 2>/dev/null; then
    mkdir -p "$work/full-in"
    for i in 1 2 3 4 5; do head -c 1000000 /dev/urandom >"$work/full-in/f$i"; done
    set +e
    o="$("$QVN_BIN/vanesign" "-k$key" -ppass -q -j1 -o "$work/small/out" "$work/full-in" 2>&1)"
    rc=$?
    set -e
    check "a full disk: exit 6" [ "$rc" -eq 6 ]
    check "the failed files are named" contains "$o" "the output cannot be written"
    half=0
    for f in "$work/small/out"/*; do
      case "$(basename "$f")" in qvn*) half=1 ;; esac
      run testkit verify "$f" >/dev/null || half=1
    done
    check "nothing half-written left: what is there verifies" [ "$half" -eq 0 ]
    check "and is what was reported signed" [ "$(ls "$work/small/out" | wc -l)" -eq "$(count_of "$o" "OK ")" ]
    umount "$work/small"
  else
    skip "a full disk in mid-run" "no tmpfs can be mounted here"
  fi
fi

finish
