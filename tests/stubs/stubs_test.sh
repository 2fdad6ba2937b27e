# The stubs at work under Wine: a signed self-extractor unpacks byte for byte unattended, and
# refuses a changed byte, a cut file, a damaged trailer, another signer's ID and a ".." member
# without writing anything; a self-installer waits for its setup's child, or for the named
# program, and then deletes what it unpacked.
. "$QVN_SOURCE/tests/e2e/lib.sh"
: "${QVN_SETUP_PROBE:?}" "${QVN_STUB_DRIVER:?}" "${QVN_STUB_SHOTS:?}"

cdrive="${WINEPREFIX:-$QVN_WINE_ROOT/prefix}/drive_c"
key="$work/signer.key"
id="$(make_key "$key" "pw" 16)"

# runexe FILE ARGS...: runs a program outside the build folder; output and exit code as capture.
runexe() {
  set +e
  out="$("$QVN_RUN" "$@" 2>&1 | tr -d '\r')"
  status=${PIPESTATUS[0]}
  set -e
}

# zipdir DIR OUT [EXTRA-NAME EXTRA-TEXT]: a ZIP of the folder's files (.bin stored, the rest
# deflated), with one more member of the given name when asked.
zipdir() {
  python3 - "$@" <<'PY'
import os, sys, zipfile
src, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w") as z:
    for root, dirs, names in sorted(os.walk(src)):
        for n in sorted(names):
            p = os.path.join(root, n)
            method = zipfile.ZIP_STORED if n.endswith(".bin") else zipfile.ZIP_DEFLATED
            z.write(p, os.path.relpath(p, src), compress_type=method)
    if len(sys.argv) > 4:
        z.writestr(sys.argv[3], sys.argv[4])
PY
}

# stubbed KIND OUT ZIP ARGS...: a signed self-extractor (sfx) or self-installer (sfi).
stubbed() {
  local kind="$1" out="$2" zip="$3"
  shift 3
  run testkit stubbed "$(hostpath "$QVN_BIN/$kind.bin")" "$(hostpath "$zip")" "$(hostpath "$out")" \
    --key "$(hostpath "$key")" --pass pw "$@" >/dev/null
}

# dialog MODE STUB TITLE FOLDER NAME: works the stub's dialog in Wine's virtual desktop; its
# report in $dialog, a picture in $QVN_STUB_SHOTS/NAME.bmp.
dialog() {
  local result="$work/$5.result"
  mkdir -p "$QVN_STUB_SHOTS"
  rm -f "$QVN_STUB_SHOTS/$5.bmp"
  "$QVN_RUN" explorer "/desktop=qvnstub$5,1024x768" "$(hostpath "$QVN_STUB_DRIVER")" "$1" \
    "$(hostpath "$2")" "$3" "$4" "$(hostpath "$QVN_STUB_SHOTS/$5.bmp")" "$(hostpath "$result")" \
    >/dev/null 2>&1 </dev/null &
  local runner=$!
  for _ in $(seq 1 900); do
    grep -q '^RESULT' "$result" 2>/dev/null && break
    sleep 0.1
  done
  wait "$runner" 2>/dev/null || true
  dialog="$(tr -d '\r' <"$result" 2>/dev/null)"
}

# --- self-extractor ---
src="$work/src"
mkdir -p "$src/docs/deep"
head -c 200000 /dev/urandom >"$src/random.bin"
python3 -c 'import sys; sys.stdout.write("".join("line %d\n" % i for i in range(30000)))' >"$src/docs/deep/text.txt"
printf 'Read me.\r\n' >"$src/ReadMe.txt"
zipdir "$src" "$work/a.zip"
stubbed sfx "$work/sfx.exe" "$work/a.zip" --flags 1 --t1 '\unzipped\' --t3 'Welcome to the archive.' --t5 'Ann Example'

for stub in sfx sfi; do
  check "$stub.bin is at most 65,536 bytes" [ "$(stat -c %s "$QVN_BIN/$stub.bin")" -le 65536 ]
done
capture v testkit verify "$(hostpath "$work/sfx.exe")"
check "the self-extractor's trailer verifies with SigBlock X" contains "$v" "sigblock: X"
check "the trailer verifies under the signer's key" contains "$v" "signature: $id"
check "testkit verify accepts it" contains "$v" "verified"
capture vv vaneverify --json "$(hostpath "$work/sfx.exe")"
check "vaneverify finds it valid" [ "$status" -eq 0 ]
check "vaneverify reads it as executable" contains "$vv" '"mode":"executable"'


runexe "$work/sfx.exe" /S '/D=C:\qvn-sfx-out\'
check "unattended run succeeds" [ "$status" -eq 0 ]
check "the archive comes out byte for byte" diff -r "$src" "$cdrive/qvn-sfx-out"

rm -rf "$cdrive/qvn-sfx-typed"
dialog sfx "$work/sfx.exe" "Quorvane Self Extracting Archive" 'C:\qvn-sfx-typed\' sfx
check "dialog: the welcome text as typed" contains "$dialog" "welcome: Welcome to the archive."
check "dialog: the stored folder" contains "$dialog" 'folder: \unzipped\'
check "dialog: the overwrite box as the flags say" contains "$dialog" "overwrite: on"
check "dialog: the signer's name and ID" contains "$dialog" "signer: Signed by: Ann Example|Signature ID: $id"
check "dialog: a picture" [ -s "$QVN_STUB_SHOTS/sfx.bmp" ]
check "dialog: the closing message names the folder" contains "$dialog" 'message: The files were unzipped to|C:\qvn-sfx-typed\'
check "dialog: exit code 0" contains "$dialog" "exit: 0"
check "dialog: unpacked into the typed folder" diff -r "$src" "$cdrive/qvn-sfx-typed"

# refused FILE WHAT CODE: the run fails with that code and a reason, and writes nothing.
refused() {
  rm -rf "$cdrive/qvn-sfx-bad"
  runexe "$1" /S '/D=C:\qvn-sfx-bad\'
  check "$2: exit code $3" [ "$status" -eq "$3" ]
  check "$2: a reason on standard error" [ -n "$out" ]
  check "$2: nothing written" [ ! -e "$cdrive/qvn-sfx-bad" ]
}
# change FILE OFFSET: the byte at OFFSET becomes another one (a digit stays a digit), so the
# file always differs, whatever the random archive held there.
change() {
  python3 - "$1" "$2" <<'PY'
import sys
path, at = sys.argv[1], int(sys.argv[2])
with open(path, "r+b") as f:
    f.seek(at)
    old = f.read(1)[0]
    f.seek(at)
    f.write(bytes([ord("1") if old == ord("0") else ord("0")]))
PY
}
size="$(stat -c %s "$work/sfx.exe")"
stub="$(stat -c %s "$QVN_BIN/sfx.bin")"
cp "$work/sfx.exe" "$work/changed.exe"
change "$work/changed.exe" $((stub + 300))
refused "$work/changed.exe" "one changed byte of the archive" 3
head -c $((size - 9)) "$work/sfx.exe" >"$work/cut.exe"
refused "$work/cut.exe" "a cut file" 3
cp "$work/sfx.exe" "$work/trailer.exe"
change "$work/trailer.exe" $((size - 120))
refused "$work/trailer.exe" "one changed byte of the trailer" 3
stubbed sfx "$work/other.exe" "$work/a.zip" --t1 '\unzipped\' --t4 "XXXX-XXXX-XXXXX--XXXX-XXXX-XXXXX"
refused "$work/other.exe" "another signer's ID in the options" 3
zipdir "$src" "$work/dots.zip" "../escaped.txt" "outside"
stubbed sfx "$work/dots.exe" "$work/dots.zip" --t1 '\unzipped\'
refused "$work/dots.exe" "a member named ../escaped.txt" 4
check "a member named ../escaped.txt: nothing beside the target" [ ! -e "$cdrive/escaped.txt" ]
# A target below a file cannot be made.
printf 'a file' >"$cdrive/qvn-sfx-file"
runexe "$work/sfx.exe" /S '/D=C:\qvn-sfx-file\out\'
check "a folder that cannot be made: exit code 6" [ "$status" -eq 6 ]
check "a folder that cannot be made: the reason names it" contains "$out" 'qvn-sfx-file\out'
# A folder name longer than a path may be is refused whole: cut short, this one would have been
# C:\qvn-sfx-dots\ itself.
rm -rf "$cdrive/qvn-sfx-dots"
runexe "$work/sfx.exe" /S "/D=C:\\qvn-sfx-dots\\$(printf 'x\\..\\%.0s' $(seq 60))target\\"
check "a folder name too long: exit code 6" [ "$status" -eq 6 ]
check "a folder name too long: the reason" contains "$out" "too long"
check "a folder name too long: nothing written" [ ! -e "$cdrive/qvn-sfx-dots" ]
runexe "$work/sfx.exe" /S /X
check "an unknown option is refused" [ "$status" -eq 8 ]

# crafted OUT KIND: small archives that today's readers get wrong, made byte for byte.
crafted() {
  python3 - "$@" <<'PY'
import struct, sys, zipfile, zlib
out, kind = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w") as z:
    for name in ("first.txt", "sub/second.txt"):
        z.writestr(name, "an earlier member\n" * 50, compress_type=zipfile.ZIP_DEFLATED)
    if kind == "big":      # inflates to 2 MB, declares 1,000 bytes
        z.writestr("big.bin", b"\0" * (2 << 20), compress_type=zipfile.ZIP_DEFLATED)
    elif kind == "crc":    # a later member whose check value does not match
        z.writestr("later.txt", "the later member\n" * 50, compress_type=zipfile.ZIP_DEFLATED)
    elif kind == "utf8":   # flagged UTF-8 by zipfile itself
        z.writestr("été/café.txt", "accented\n")
    else:                  # a name refused before anything is written
        z.writestr(kind, "refused\n")
data = bytearray(open(out, "rb").read())
def patch(name, offset, value):
    i = data.rfind(name.encode())
    assert i > 0
    at = i - 46 + offset    # the central header holds the name at 46
    struct.pack_into("<I", data, at, value)
    local = struct.unpack_from("<I", data, i - 46 + 42)[0]
    struct.pack_into("<I", data, local + offset - 2, value)
if kind == "big":
    patch("big.bin", 24, 1000)
    patch("big.bin", 16, zlib.crc32(b"\0" * 1000))
elif kind == "crc":
    patch("later.txt", 16, 0x12345678)
open(out, "wb").write(data)
PY
}
for name in CON aux.txt "sub/LPT1.log" . "sub/." "sub/. "; do
  crafted "$work/named.zip" "$name"
  stubbed sfx "$work/named.exe" "$work/named.zip" --flags 1 --t1 '\unzipped\'
  refused "$work/named.exe" "a member named '$name' after earlier members" 4
done
crafted "$work/big.zip" big
stubbed sfx "$work/big.exe" "$work/big.zip" --flags 1 --t1 '\unzipped\'
refused "$work/big.exe" "a member larger than it declares" 5
check "a member larger than it declares: the reason says so" contains "$out" "larger than the archive says"

# A member failing late takes back the run: the files it wrote and the folders it made go, a file
# it replaced comes back, no scratch file stays.
crafted "$work/crc.zip" crc
stubbed sfx "$work/crc.exe" "$work/crc.zip" --flags 1 --t1 '\unzipped\'
rm -rf "$cdrive/qvn-sfx-keep"
mkdir -p "$cdrive/qvn-sfx-keep"
printf 'mine' >"$cdrive/qvn-sfx-keep/first.txt"
runexe "$work/crc.exe" /S '/D=C:\qvn-sfx-keep\'
check "a member failing late: exit code 5" [ "$status" -eq 5 ]
check "a member failing late: the replaced file comes back, nothing else stays" \
  bash -c '[ "$(ls -A "$1")" = first.txt ] && [ "$(cat "$1/first.txt")" = mine ]' _ "$cdrive/qvn-sfx-keep"
refused "$work/crc.exe" "a member failing late in a new folder" 5

crafted "$work/utf8.zip" utf8
stubbed sfx "$work/utf8.exe" "$work/utf8.zip" --flags 1 --t1 '\unzipped\'
rm -rf "$cdrive/qvn-sfx-utf8"
runexe "$work/utf8.exe" /S '/D=C:\qvn-sfx-utf8\'
check "UTF-8 names (flag bit 11): success" [ "$status" -eq 0 ]
check "UTF-8 names (flag bit 11): été/café.txt as named" [ -f "$cdrive/qvn-sfx-utf8/été/café.txt" ]

# /D=: no folder is a usage error; a drive or its root only when the archive's own default; quotes
# as setup takes them. The lines go through a batch file, so the stub sees them as typed.
typed() {
  printf '@"%s" /S %s\r\n@exit /b %%errorlevel%%\r\n' "$(hostpath "$1")" "$2" >"$work/typed.bat"
  runexe cmd /c "$(hostpath "$work/typed.bat")"
}
for line in '/D=' '/D=  ' '/D=C:' '/D=C:\' '/D=C:\qvn-sfx-up\..'; do
  typed "$work/sfx.exe" "$line"
  check "'$line': usage error 8" [ "$status" -eq 8 ]
done
check "a refused /D=: the reason names the option" contains "$out" "/D="
for line in '/D="C:\qvn sfx q1\"' '"/D=C:\qvn sfx q2\\"' '/D="C:\qvn sfx q3"'; do
  rm -rf "$cdrive"/qvn\ sfx\ q?
  typed "$work/sfx.exe" "$line"
  check "$line: success" [ "$status" -eq 0 ]
  check "$line: unpacked into the folder without quotes" \
    bash -c 'ls -d "$1"/qvn\ sfx\ q? >/dev/null && diff -r "$2" "$1"/qvn\ sfx\ q?' _ "$cdrive" "$src"
done
rm -rf "$cdrive"/qvn\ sfx\ q?
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").writestr("qvn-root-member.txt", "root")' "$work/root.zip"
stubbed sfx "$work/root.exe" "$work/root.zip" --flags 1 --t1 'C:\'
typed "$work/root.exe" '/D=C:\'
check "a drive root that the archive itself names: success" \
  bash -c '[ "$1" -eq 0 ] && [ -f "$2/qvn-root-member.txt" ]' _ "$status" "$cdrive"
rm -f "$cdrive/qvn-root-member.txt"

# --- self-installer ---
probe="$work/probe"
mkdir -p "$probe"
export QVN_PROBE_DIR="$(hostpath "$probe")"
# installed FOLDER: the unix path of the folder the setup reported, emptied of CR.
installed() { local w; w="$(tr -d '\r' <"$probe/setup-folder.txt")"; w="${w#C:\\}"; printf '%s/%s' "$cdrive" "${w//\\//}"; }

inst="$work/inst"
mkdir -p "$inst"
cp "$QVN_SETUP_PROBE" "$inst/setup.exe"
printf 'data' >"$inst/data.txt"
zipdir "$inst" "$work/i.zip"
stubbed sfi "$work/sfi.exe" "$work/i.zip" --texts 6 --flags 11 --t1 'c:\windows\temp\' \
  --t2 setup.exe --t3 'Probe Setup'
runexe "$work/sfi.exe" /S
check "self-installer succeeds" [ "$status" -eq 0 ]
check "it waited for the setup's child" [ -f "$probe/setup.exe-done.txt" ]
check "the child ran from the unpacked folder" bash -c '! grep -q deleted "$1"' _ "$probe/setup.exe-done.txt"
check "the setup reported its folder" [ -f "$probe/setup-folder.txt" ]
check "the unpacked files are deleted (bit 3)" [ ! -e "$(installed)" ]

# The self-extractor starts its program after unzipping when flag 2 is set.
rm -f "$probe"/*
stubbed sfx "$work/starts.exe" "$work/i.zip" --flags 3 --t1 '\unzipped\' --t2 setup.exe
runexe "$work/starts.exe" /S '/D=C:\qvn-sfx-start\'
check "the self-extractor with a program to start succeeds" [ "$status" -eq 0 ]
for _ in $(seq 1 50); do [ -f "$probe/setup-folder.txt" ] && break; sleep 0.1; done
started="$(tr -d '\r' <"$probe/setup-folder.txt" 2>/dev/null)"
check "it started the program in the target folder" [ "$started" = 'C:\qvn-sfx-start\' ]
for _ in $(seq 1 50); do [ -f "$probe/setup.exe-done.txt" ] && break; sleep 0.1; done

rm -f "$probe"/*
dialog sfi "$work/sfi.exe" "Probe Setup" "" sfi
check "self-installer dialog: titled with text 3, showing the signer" contains "$dialog" \
  "signer: Signed by: |Signature ID: $id"
check "self-installer dialog: a picture" [ -s "$QVN_STUB_SHOTS/sfi.bmp" ]
check "self-installer dialog: exit code 0 after the setup's child" contains "$dialog" "exit: 0"
check "self-installer dialog: the child had ended" [ -f "$probe/setup.exe-done.txt" ]

rm -f "$probe"/*
cp "$QVN_SETUP_PROBE" "$inst/_isdel.exe"
zipdir "$inst" "$work/j.zip"
stubbed sfi "$work/sfi2.exe" "$work/j.zip" --texts 6 --flags 15 --t1 'c:\windows\temp\' \
  --t2 setup.exe --t6 _isdel.exe
runexe "$work/sfi2.exe" /S
check "self-installer with _isdel.exe succeeds" [ "$status" -eq 0 ]
check "it waited for _isdel.exe" [ -f "$probe/_isdel.exe-done.txt" ]
check "the unpacked files are deleted after _isdel.exe" [ ! -e "$(installed)" ]

rm -f "$probe"/*
stubbed sfi "$work/keep.exe" "$work/i.zip" --texts 6 --flags 3 --t1 'c:\windows\temp\' --t2 setup.exe
runexe "$work/keep.exe" /S
check "without bit 3: success" [ "$status" -eq 0 ]
check "without bit 3 the unpacked files stay" [ -f "$(installed)/data.txt" ]
rm -rf "$(installed)"

finish
