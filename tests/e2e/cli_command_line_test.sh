# The console signer's command line as users of console tools expect it: --help, --version, an
# unknown option named, file errors that name the file, a wrong -p ends at once, a missing key
# named, the progress line only on a terminal, and a warning when no signer information is set.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
unset_setting() { run testkit settings delete "$settings_key" "$1" >/dev/null 2>&1 || true; }
id="$(make_key "$work/k.key" "pass" 5)"
key="$(hostpath "$work/k.key")"
printf 'some data\r\n' >"$work/in.txt"
in="$(hostpath "$work/in.txt")"
for value in DefZIPKeyFile UnnotaName UnnotaXInfo TempDir; do unset_setting "$value"; done

capture o vanecli --help
check "--help exits 0" [ "$status" -eq 0 ]
check "--help prints the usage" contains "$o" "Usage: vanecli [-k<keyfile>] [-p<pass phrase>] [-t] <input file> <output file>"
check "--help lists the exit codes" contains "$o" "Exit codes: 0 signed"
capture o vanecli --version
check "--version exits 0 with the version" [ "$status" -eq 0 -a "$o" = "vanecli $(bash "$QVN_SOURCE/scripts/product-version.sh")" ]
# Both streams into one pipe before the CRs are dropped, so that their order stays.
merged() {
  local program="$1"
  shift
  set +e
  if [ -n "$QVN_RUN" ]; then
    o="$("$QVN_RUN" "$QVN_BIN/$program$QVN_EXE" "$@" 2>&1 | tr -d '\r'; exit "${PIPESTATUS[0]}")"
  else
    o="$("$QVN_BIN/$program" "$@" 2>&1)"
  fi
  status=$?
  set -e
}
merged vanecli --bogus "$in" "$(hostpath "$work/out.txt")"
check "an unknown option: the usage exit code" [ "$status" -eq 1 -a ! -e "$work/out.txt" ]
check "an unknown option is named first" [ "$(head -n 1 <<<"$o")" = "unknown option: --bogus" ]
check "then the usage" contains "$o" $'unknown option: --bogus\nUsage: vanecli'
capture o vanecli "-k$key" -ppass -- "$in" "$(hostpath "$work/--out.txt")"
check "after --, a name that looks like an option is a file" [ "$status" -eq 0 -a -e "$work/--out.txt" ]

capture o vanecli "-k$key" -ppass "$(hostpath "$work/absent.txt")" "$(hostpath "$work/out.txt")"
check "a missing input: exit 4, the message, then the file" \
  contains "$o" "ERROR - The input file is not found."$'\n'"Input file: \"$(hostpath "$work/absent.txt")\""
check "(exit 4)" [ "$status" -eq 4 ]
capture o vanecli "-k$key" -ppass "$in" "$(hostpath "$work/no/such/out.txt")"
check "an uncreatable output: exit 4, the message, then the file" \
  contains "$o" $'may be write protected or the disk may be full.\nOutput file: "'"$(hostpath "$work/no/such/out.txt")\""
check "(exit 4)" [ "$status" -eq 4 ]
mkdir "$work/folder"
capture o vanecli "-k$key" -ppass "$in" "$(hostpath "$work/folder")"
check "a folder as the output: refused with exit 4" [ "$status" -eq 4 -a -d "$work/folder" ]
check "says it is a folder" contains "$o" "The output names a folder, not a file."
check "the folder stays empty" [ -z "$(ls -A "$work/folder")" ]

capture o vanecli "-k$key" -pwrong "$in" "$(hostpath "$work/out.txt")"
check "a wrong -p: exit 3" [ "$status" -eq 3 ]
check "a wrong -p: no invitation to try again" bash -c '! grep -q "Please try again" <<<"$1"' _ "$o"
check "a wrong -p: the message names the key file" contains "$o" "Pass phrase is not correct!"$'\n'"Signature file: \"$key\""

capture o vanecli -ppass "$in" "$(hostpath "$work/out.txt")"
check "no key and no settings: exit 2" [ "$status" -eq 2 ]
check "the Part's three lines stay" contains "$o" "Signature file not found. You must use the main Quorvane File Signer"
check "and what is missing is named" contains "$o" "No signature file is named: -k<keyfile> is not given and no default signature"$'\n'"(DefZIPKeyFile)"

capture o vanecli "-k$key" -ppass "$in" "$(hostpath "$work/out.txt")"
check "signed with no signer information" [ "$status" -eq 0 ]
check "redirected output holds no progress line" bash -c '! grep -q "signing \.\.\. " <<<"$1"' _ "$o"
check "a warning names the empty signer information" contains "$o" "WARNING - The signer information is empty"
run testkit settings set "$settings_key" UnnotaName --text "Alice Author" >/dev/null
capture o vanecli "-k$key" -ppass "$in" "$(hostpath "$work/out.txt")"
check "with a signer name: no warning" [ "$status" -eq 0 -a "$(count_of "$o" WARNING)" -eq 0 ]
unset_setting UnnotaName

# On a terminal the progress line is shown.
if command -v script >/dev/null; then
  runner=""
  [ -n "$QVN_RUN" ] && runner="'$QVN_RUN'"
  script -qec "$runner '$QVN_BIN/vanecli$QVN_EXE' '-k$key' -ppass '$in' '$(hostpath "$work/tty.txt")'" /dev/null \
    </dev/null >"$work/tty.log" 2>&1 || true
  # Wine's console draws the line with cursor movements: compared without them and their blanks.
  sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/ //g' "$work/tty.log" >"$work/tty.txt"
  check "a terminal shows the progress line" grep -q "signing\.\.\.100%" "$work/tty.txt"
else
  echo "FAILED - script (util-linux) is missing"
  failures=$((failures + 1))
fi

finish
