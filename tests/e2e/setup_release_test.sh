# The release folder alone, in a fresh Wine prefix of this test's own: an unattended installation
# (what it installs, the program list, the six shortcuts read back, the uninstall entry), the
# installed programs at work, and the uninstaller with both answers to its second question, then
# unattended, then once more after the script is gone.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
: "${QVN_RELEASE:?}" "${DISPLAY:?needs the display of a Wine session}"

# A prefix and a home of this test only: nothing of the build or of other tests is in them.
export WINEPREFIX="$work/prefix" QVN_WINE_HOME="$work/home"
mkdir -p "$QVN_WINE_HOME"
. "$QVN_SOURCE/scripts/wine-env.sh"
wineboot -i >"$work/wineboot.log" 2>&1 </dev/null
wineserver -w
wineserver -p >/dev/null 2>&1 </dev/null
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
wine cmd /c exit >/dev/null 2>&1 </dev/null || true

drive="$WINEPREFIX/drive_c"
mkdir -p "$drive/Download"
cp "$QVN_RELEASE"/* "$drive/Download/"
cp "$QVN_BIN/setup_probe.exe" "$drive/"
probe() { wine 'C:\setup_probe.exe' "$@" 2>/dev/null </dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
check "the release folder holds the three files" [ "$(ls "$drive/Download" | sort | tr '\n' ' ')" = "UninstallQVN.exe data.sz setup.exe " ]

folder='C:\Program Files\Brantoval\QVN File Signer\'
unix_folder="$drive/Program Files/Brantoval/QVN File Signer"
menu='C:\users\root\AppData\Roaming\Microsoft\Windows\Start Menu'
unix_menu="$drive/users/root/AppData/Roaming/Microsoft/Windows/Start Menu"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QVN File Signer'
user_key='HKCU\Software\Brantoval\QVN File Signer'

install_unattended() {
  set +e
  wine 'C:\Download\setup.exe' /S '/D=C:\Program Files\Brantoval\QVN File Signer' \
    >"$work/setup.out" 2>"$work/setup.err" </dev/null
  status=$?
  set -e
}

install_unattended
check "unattended setup exits 0" [ "$status" -eq 0 ]
check "it reports what it did" grep -q "^installed" "$work/setup.err"
check "and asked nothing (the completion text is on standard error)" grep -q "^Installation Complete: " "$work/setup.err"
for f in vanemark.exe vanecli.exe vanesign.exe vanecheck.exe vaneverify.exe maker-notary.txt ReadMe.txt deinst.lst; do
  check "installed $f" [ -f "$unix_folder/$f" ]
done

# The file manager's "Verify signature" verb, written by the unattended run too.
verb_key='HKCR\*\shell\QVNVerify'
default_of() { wine reg query "$1" /ve 2>/dev/null </dev/null | tr -d '\r' | sed -n 's/^.*REG_SZ *//p'; }
check "the verb's menu text" [ "$(default_of "$verb_key")" = "Verify signature" ]
check "the verb's command" [ "$(default_of "$verb_key\\command")" = "\"${folder}vanecheck.exe\" \"%1\"" ]
check "the script lists the command key before the verb's key" \
  [ "$(grep -n '^HKCR:' "$unix_folder/deinst.lst" | tr -d '\r' | cut -d: -f2- | tr '\n' ' ')" = 'HKCR:*\shell\QVNVerify\command HKCR:*\shell\QVNVerify ' ]
check "the uninstaller is in the Windows folder" [ -f "$drive/windows/UninstallQVN.exe" ]
check "ReadMe.txt has CR LF line ends" grep -q $'\r$' "$unix_folder/ReadMe.txt"
list="$(wine uninstaller --list 2>/dev/null </dev/null | tr -d '\r')"
check "the program list shows the product" contains "$list" "|||Quorvane File Signer"

entry="$(wine reg query "$uninstall_key" 2>/dev/null </dev/null | tr -d '\r')"
value() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" <<<"$entry"; }
check "DisplayName" [ "$(value DisplayName)" = "Quorvane File Signer" ]
check "UninstallString" [ "$(value UninstallString)" = "C:\\windows\\UninstallQVN.exe ${folder}deinst.lst" ]
check "QuietUninstallString" [ "$(value QuietUninstallString)" = "C:\\windows\\UninstallQVN.exe /S ${folder}deinst.lst" ]
check "DisplayVersion and Publisher" [ "$(value DisplayVersion)/$(value Publisher)" = "1.2/Brantoval" ]
check "InstallLocation" [ "$(value InstallLocation)" = "$folder" ]
check "DisplayIcon" [ "$(value DisplayIcon)" = "${folder}vanemark.exe" ]
check "NoModify and NoRepair" [ "$(value NoModify)/$(value NoRepair)" = "0x1/0x1" ]
check "EstimatedSize in KiB" [ "$(($(value EstimatedSize)))" -gt 100 ]

links="$(probe links 'C:\users\root\Desktop\Quorvane File Signer.lnk' \
  "$menu\\Quorvane File Signer.lnk" "$menu\\Programs\\QVN File Signer\\Quorvane File Signer.lnk" \
  "$menu\\Programs\\QVN File Signer\\ReadMe.lnk" "$menu\\Programs\\QVN File Signer\\Help.lnk" \
  "$menu\\Programs\\QVN File Signer\\Uninstall.lnk")"
want="${folder}vanemark.exe||Quorvane File Signer
${folder}vanemark.exe||Quorvane File Signer
${folder}vanemark.exe||Quorvane File Signer
${folder}ReadMe.txt||ReadMe
${folder}vanemark.html||Help
C:\\windows\\UninstallQVN.exe|${folder}deinst.lst|Uninstall"
check "the six shortcuts point where they should" [ "$links" = "$want" ]
[ "$links" = "$want" ] || printf '%s\n' "$links"

# The installed console signer signs a file that testkit then checks.
make_key "$work/author.key" "pass" 7 >/dev/null
printf 'hello\r\n' >"$work/in.txt"
set +e
wine "${folder}vanecli.exe" "-k$(hostpath "$work/author.key")" -ppass "$(hostpath "$work/in.txt")" \
  "$(hostpath "$work/out.txt")" >"$work/cli.out" 2>&1 </dev/null
status=$?
set -e
check "installed vanecli signs" [ "$status" -eq 0 ]
capture v testkit verify "$(hostpath "$work/out.txt")"
check "the signed file verifies" [ "$status" -eq 0 ]

# The verb's command, run as the file manager runs it, opens the verifier window on the file.
verb_out="$(probe verb "$(hostpath "$work/out.txt")")"
check "the verb opens the verifier window on the file" contains "$verb_out" "File: out.txt"
check "which shows the file's result" contains "$verb_out" "Valid, but not notarized by a trusted notary"
[ -n "$verb_out" ] && printf '%s\n' "$verb_out"
set +e
wine "${folder}vaneverify.exe" "$(hostpath "$work/out.txt")" >"$work/verify.out" 2>&1 </dev/null
status=$?
set -e
check "installed vaneverify checks it too" [ "$status" -eq 0 ]
check "vanecli stored the next serial number (a user key)" wine reg query "$user_key\\VANEMARK\\QVN File Signer" /v SerialNumber
set +e
wine "${folder}vanesign.exe" "-k$(hostpath "$work/author.key")" -ppass --in-place "$(hostpath "$work/in.txt")" \
  >"$work/batch.out" 2>&1 </dev/null
status=$?
set -e
check "installed vanesign signs" [ "$status" -eq 0 ]
capture v testkit verify "$(hostpath "$work/in.txt")"
check "its file verifies" [ "$status" -eq 0 ]

# The installed windowed signer starts from its install folder.
(cd "$unix_folder" && wine "${folder}vanemark.exe" >/dev/null 2>&1 </dev/null) &
signer=$!
check "installed vanemark opens its steps window" probe window "Quorvane (tm) File Signer - Version 1.2"
wait "$signer" || true

# Yes, then No: the program goes, the user's settings stay.
uninstall_with() {
  wine 'C:\windows\UninstallQVN.exe' "${folder}deinst.lst" >/dev/null 2>&1 </dev/null &
  local pid=$!
  answers="$(probe answer "Uninstalling Quorvane File Signer" yes "Removing User Preference Settings?" "$1")" || true
  wait "$pid" || true
}
key_exists() { wine reg query "$1" >/dev/null 2>&1 </dev/null; }
uninstall_with no
check "first question names the product" contains "$answers" 'remove the program:~"Quorvane File Signer"~'
for f in vanemark.exe vanecli.exe vanesign.exe ReadMe.txt deinst.lst; do
  check "removed $f" [ ! -e "$unix_folder/$f" ]
done
check "removed the desktop shortcut" [ ! -e "$drive/users/root/Desktop/Quorvane File Signer.lnk" ]
check "removed the Start Menu item" [ ! -e "$unix_menu/Quorvane File Signer.lnk" ]
check "removed the emptied submenu" [ ! -d "$unix_menu/Programs/QVN File Signer" ]
check "removed the verb's keys" bash -c '! wine reg query "$0" >/dev/null 2>&1 </dev/null' "$verb_key"
check "kept the shell key they were under" key_exists 'HKCR\*\shell'
check "removed the uninstall entry" bash -c '! wine reg query "$0" >/dev/null 2>&1 </dev/null' "$uninstall_key"
list="$(wine uninstaller --list 2>/dev/null </dev/null | tr -d '\r')"
check "the program list no longer shows it" bash -c '[[ "$0" != *"Quorvane File Signer"* ]]' "$list"
check "No kept the user keys" key_exists "$user_key\\VANEMARK\\QVN File Signer"
check "the install folder itself stays" [ -d "$unix_folder" ]

# Yes, then Yes: the user keys go too.
install_unattended
check "reinstalls" [ "$status" -eq 0 ]
uninstall_with yes
check "Yes removed the user keys" bash -c '! wine reg query "$0" >/dev/null 2>&1 </dev/null' "$user_key"
check "and the program files" [ ! -e "$unix_folder/vanemark.exe" ]

# A second run after the completed uninstallation cannot open the script.
wine 'C:\windows\UninstallQVN.exe' "${folder}deinst.lst" >/dev/null 2>&1 </dev/null &
pid=$!
answers="$(probe answer "Cannot Open Uninstallation Script File" ok)" || true
wait "$pid" || true
check "a second run reports the missing script" contains "$answers" "Cannot open Uninstallation Script File:~${folder}deinst.lst~"

# Unattended uninstallation keeps the user keys and asks nothing.
install_unattended
wine reg add "$user_key\\VANEMARK\\QVN File Signer" /v Marker /d 1 /f >/dev/null 2>&1 </dev/null
set +e
wine 'C:\windows\UninstallQVN.exe' /S "${folder}deinst.lst" >/dev/null 2>"$work/un.err" </dev/null
status=$?
set -e
check "unattended uninstall exits 0" [ "$status" -eq 0 ]
check "removed the programs" [ ! -e "$unix_folder/vanemark.exe" ]
check "kept the user keys" key_exists "$user_key\\VANEMARK\\QVN File Signer"

# A script that names more than the installer wrote: the rest is skipped, named on standard
# error and counted in the exit code (4); the installation's own entries go all the same.
install_unattended
mkdir -p "$drive/userdata"
printf 'mine\r\n' >"$drive/userdata/mine.txt"
printf 'system\r\n' >"$drive/windows/qvn-victim.ini"
wine reg add 'HKLM\Software\QvnOtherVendor' /v Marker /d 1 /f >/dev/null 2>&1 </dev/null
printf 'File:C:\\windows\\qvn-victim.ini\r\nFile:%s..\\..\\..\\userdata\\mine.txt\r\nUFil:C:\\userdata\\mine.txt\r\nHKLM:Software\\QvnOtherVendor\r\n' \
  "$folder" >>"$unix_folder/deinst.lst"
set +e
wine 'C:\windows\UninstallQVN.exe' /S "${folder}deinst.lst" >/dev/null 2>"$work/un.err" </dev/null
status=$?
set -e
check "skipped entries: the uninstaller exits 4" [ "$status" -eq 4 ]
check "and names them on standard error" grep -q 'File:C:\\windows\\qvn-victim.ini' "$work/un.err"
check "the system file stays" [ -f "$drive/windows/qvn-victim.ini" ]
check "the user's file stays" [ -f "$drive/userdata/mine.txt" ]
check "the other vendor's key stays" key_exists 'HKLM\Software\QvnOtherVendor'
check "the program went all the same" [ ! -e "$unix_folder/vanemark.exe" ]
wine reg delete 'HKLM\Software\QvnOtherVendor' /f >/dev/null 2>&1 </dev/null || true
rm -f "$drive/windows/qvn-victim.ini"

# Setup never replaces a file of the user's: a folder holding one is refused (2), untouched.
printf 'the notes of the user\r\n' >"$drive/userdata/ReadMe.txt"
set +e
wine 'C:\Download\setup.exe' /S '/D=C:\userdata' >/dev/null 2>"$work/setup.err" </dev/null
status=$?
set -e
check "a folder holding the user's ReadMe.txt ends with 2" [ "$status" -eq 2 ]
check "saying the folder is not empty" grep -qF 'The folder C:\userdata\ is not empty' "$work/setup.err"
check "the user's ReadMe.txt is untouched" grep -q 'the notes of the user' "$drive/userdata/ReadMe.txt"
check "nothing installed there" [ ! -e "$drive/userdata/vanemark.exe" ]
check "no script written there" [ ! -e "$drive/userdata/deinst.lst" ]

# Folders that cannot be made: a missing drive, and one too long for the system (259 characters).
# Nothing is installed and there is no script to undo.
long_folder="C:\\$(printf 'x%.0s' $(seq 1 256))"
for bad in 'Q:\QVN' "$long_folder"; do
  set +e
  wine 'C:\Download\setup.exe' /S "/D=$bad" >/dev/null 2>"$work/setup.err" </dev/null
  status=$?
  set -e
  check "install folder ${bad:0:8}... (${#bad} characters) ends with 2" [ "$status" -eq 2 ]
  check "after its two messages" grep -q "^Quorvane File Signer - Setup: Error Creating Installation Directory!" "$work/setup.err"
done

# Without the Programs folder value the installation goes on (as Yes would) without the submenu.
wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v Programs /f >/dev/null 2>&1 </dev/null
install_unattended
check "no Programs folder: installed all the same" [ "$status" -eq 0 ]
check "after the submenu question" grep -q '^Unable to Create Shortcut: Error creating "QVN File Signer" submenu' "$work/setup.err"
check "no submenu line in the script" bash -c '! grep -q "^Dire:" "$0"' "$unix_folder/deinst.lst"
wine 'C:\windows\UninstallQVN.exe' /S "${folder}deinst.lst" >/dev/null 2>&1 </dev/null

# A missing payload: rolled back, non-zero, no script left.
rm "$drive/Download/data.sz"
install_unattended
check "a missing payload ends non-zero" [ "$status" -eq 1 ]
check "and rolls back" grep -q "^Installation Error: " "$work/setup.err"
check "no script left" [ ! -e "$unix_folder/deinst.lst" ]
finish
