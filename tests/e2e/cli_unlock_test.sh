# The console signer up to an unlocked key: options, defaults from the settings, pass phrases and
# the exit codes of each failure.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

settings_key='Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer'
run testkit settings delete "$settings_key" DefZIPKeyFile >/dev/null 2>&1 || true

id="$(make_key "$work/my sig.key" "right phrase" 9)"
key="$(hostpath "$work/my sig.key")"
in="$(hostpath "$work/in.txt")"
out="$(hostpath "$work/out.txt")"
echo "some text" >"$work/in.txt"

capture o vanecli "-k$key" "-pright phrase" "$in" "$out"
check "unlocks with -k and -p" [ "$status" -eq 0 ]
check "reports the signature ID" contains "$o" "Using Signature: $id"
check "prints the banner" contains "$o" "Quorvane (tm) Command Line File Signer "

capture o vanecli "-k$key" "-pwrong" "$in" "$out"
check "wrong -p exits 3" [ "$status" -eq 3 ]
check "one wrong-pass-phrase line" [ "$(count_of "$o" "Pass phrase is not correct!")" -eq 1 ]
check "with -p nobody is asked to try again" [ "$(count_of "$o" "Please try again")" -eq 0 ]

capture o vanecli "-k$(hostpath "$work/missing.key")" -px "$in" "$out"
check "missing key file exits 2" [ "$status" -eq 2 ]
check "names the missing key file" contains "$o" "Cannot open signature file:"

capture o vanecli "-k$key" -px "$in" "$out" extra
check "three file arguments show the usage" [ "$status" -eq 1 ]
check "usage text" contains "$o" "Usage: vanecli [-k<keyfile>] [-p<pass phrase>] [-t] <input file> <output file>"

capture o vanecli -k -px "$in" "$out"
check "empty -k without a default exits 2" [ "$status" -eq 2 ]
check "explains the missing default" contains "$o" "Signature file not found. You must use the main Quorvane File Signer"

# Pass phrases from a pipe: a wrong line is retried with the next, the end of input ends like ESC.
o="$(printf 'wrong\nright phrase\n' | run vanecli "-k$key" "$in" "$out" 2>&1)" && status=0 || status=$?
check "piped pass phrase after a wrong one" [ "$status" -eq 0 ]
check "asks for the pass phrase once" [ "$(count_of "$o" "Please enter pass phrase for signature file:")" -eq 1 ]
check "piped: one wrong line" [ "$(count_of "$o" "Pass phrase is not correct!")" -eq 1 ]
check "piped: no asterisks" bash -c '! grep -q "\*" <<<"$1"' _ "$o"
o="$(printf 'wrong\n' | run vanecli "-k$key" "$in" "$out" 2>&1)" && status=0 || status=$?
check "end of piped input exits 1" [ "$status" -eq 1 ]

# A damaged key file of the right magic but cut short.
head -c 300 "$work/my sig.key" >"$work/short.key"
capture o vanecli "-k$(hostpath "$work/short.key")" -px "$in" "$out"
check "short key file exits 4" [ "$status" -eq 4 ]
check "short key file message" contains "$o" "Error reading signature file!"

# Without -k the current signature of the windowed signer is used.
run testkit settings set "$settings_key" DefZIPKeyFile --text "$key"
capture o vanecli "-pright phrase" "$in" "$out"
check "DefZIPKeyFile is the default key" [ "$status" -eq 0 ]
check "default key's ID" contains "$o" "Using Signature: $id"
# A value of the wrong type counts as absent.
run testkit settings set "$settings_key" DefZIPKeyFile --number 7
capture o vanecli "-pright phrase" "$in" "$out"
check "a numeric DefZIPKeyFile is no key file" [ "$status" -eq 2 ]
check "wrong type explains the missing default" contains "$o" "Signature file not found."
run testkit settings delete "$settings_key" DefZIPKeyFile

finish
