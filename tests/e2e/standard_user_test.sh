# The product as a standard user meets it: an unprivileged Unix user (root ignores permissions)
# with a Wine prefix of their own. Setup with an unwritable Windows folder puts the uninstaller in
# the install folder; the windowed signer started from a program folder it cannot write keeps its
# files in the user's application-data folder; the console signer refuses an unreadable input.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
: "${QVN_RELEASE:?}" "${DISPLAY:?needs the display of a Wine session}"

user="$(bash "$QVN_SOURCE/scripts/test-user.sh")"
chmod 755 "$work"
prefix="$work/prefix"
mkdir -p "$work/home" "$work/release"
cp "$QVN_RELEASE"/* "$QVN_BIN/setup_probe.exe" "$work/release/"
chown -R "$user:" "$work/home" "$work/release"
as_user() {
  runuser -u "$user" -- env WINEARCH=win32 WINEPREFIX="$prefix" HOME="$work/home" WINEDEBUG=-all \
    WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d" DISPLAY="$DISPLAY" "$@"
}
install -d -o "$user" "$prefix"
as_user wineboot -i >"$work/wineboot.log" 2>&1 </dev/null
as_user wineserver -w
as_user wineserver -p >/dev/null 2>&1 </dev/null
trap 'as_user wineserver -k >/dev/null 2>&1 || true; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
as_user wine cmd /c exit >/dev/null 2>&1 </dev/null || true
drive="$prefix/drive_c"
release="Z:${work//\//\\}\\release"

# The Windows folder refuses writes: the uninstaller goes into the install folder.
folder='C:\Program Files\Brantoval\QVN File Signer\'
unix_folder="$drive/Program Files/Brantoval/QVN File Signer"
chmod a-w "$drive/windows"
set +e
as_user wine "$release\\setup.exe" /S "/D=$folder" >/dev/null 2>"$work/setup.err" </dev/null
status=$?
set -e
chmod u+w "$drive/windows"
check "setup as a standard user exits 0" [ "$status" -eq 0 ]
check "no uninstaller in the unwritable Windows folder" [ ! -e "$drive/windows/UninstallQVN.exe" ]
check "the uninstaller is in the install folder" [ -f "$unix_folder/UninstallQVN.exe" ]
entry="$(as_user wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QVN File Signer' /v UninstallString 2>/dev/null </dev/null | tr -d '\r')"
check "the uninstall entry names it" contains "$entry" "\"${folder}UninstallQVN.exe\" ${folder}deinst.lst"

# A program folder the user cannot write: the signer's files go to the application-data folder.
chmod -R a-w "$unix_folder"
appdata="$drive/users/$user/AppData/Roaming/Brantoval/QVN File Signer"
(cd "$unix_folder" && as_user wine "${folder}vanemark.exe" >/dev/null 2>&1 </dev/null) &
signer=$!
check "vanemark opens its steps window" as_user wine "$release\\setup_probe.exe" window "Quorvane (tm) File Signer - Version 1.2"
wait "$signer" || true
check "its work folder is in the application-data folder" [ -d "$appdata/temp" ]
check "its filter file was written there at exit" [ -f "$appdata/CustFltr.fil" ]
check "nothing was made in the program folder" [ ! -e "$unix_folder/$user" ]
stored="$(as_user wine reg query 'HKCU\Software\Brantoval\QVN File Signer\VANEMARK\QVN File Signer' /v UserProfDir 2>/dev/null </dev/null | tr -d '\r')"
check "UserProfDir names it" contains "$stored" "C:\\users\\$user\\AppData\\Roaming\\Brantoval\\QVN File Signer\\"
chmod -R u+w "$unix_folder"

# An input the user cannot read is refused, and no output is made.
make_key "$work/author.key" "pass" 7 >/dev/null
chmod 644 "$work/author.key"
printf 'secret\r\n' >"$work/closed.txt"
chmod 600 "$work/closed.txt"
set +e
out="$(as_user wine "${folder}vanecli.exe" "-k$(hostpath "$work/author.key")" -ppass \
  "$(hostpath "$work/closed.txt")" "$(hostpath "$work/out.txt")" 2>&1 </dev/null | tr -d '\r')"
status=$?
set -e
check "an unreadable input ends with 4" [ "$status" -eq 4 ]
check "and no output" [ ! -e "$work/out.txt" ]
[ "$status" -eq 4 ] || printf '%s\n' "$out"
finish
