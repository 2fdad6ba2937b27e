#!/usr/bin/env bash
# Archives made through DllZipUpFiles (zipdll2.dll under Wine) pass unzip -t, Python's zipfile and
# 7z t, and extract to the same bytes, names and last-write times.
source "$QVN_SOURCE/tests/e2e/lib.sh"

src="$work/src"
mkdir -p "$src/docs/deep" "$src/empty" "$src/café"
python3 - "$src" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(15)
words = [b"quorvane ", b"archive ", b"member ", b"deflate ", b"window\r\n"]
def text(n):
    out = bytearray()
    while len(out) < n:
        out += rng.choice(words)
    return bytes(out[:n])
files = {
    "plain.txt": text(5000),
    "empty.txt": b"",
    "name with blanks.txt": text(300),
    "Grüße.txt": text(700),
    "café/ménu.txt": text(900),
    "docs/noise.bin": rng.randbytes(600 * 1024),      # does not shrink: stored, several chunks
    "docs/deep/long.txt": text(3 * 1024 * 1024 + 17),  # deflated in several chunks
}
for i, (name, data) in enumerate(sorted(files.items())):
    path = os.path.join(root, name)
    with open(path, "wb") as f:
        f.write(data)
    t = 1234567891 + i * 86401
    os.utime(path, (t, t))
PY

archive="$work/out.zip"
capture output testkit zip "$(hostpath "$archive")" "*" --in "$(hostpath "$src")" --recurse
check "the call succeeds" test "$status" -eq 0
check "one adding message per member" grep -q "^Total 11 files added." <<<"$output"
check "stored and deflated members are reported" \
  bash -c 'grep -qx "  adding: docs/noise.bin (stored 0%)" <<<"$1" &&
           grep -Eqx "  adding: docs/deep/long.txt \(deflated [0-9]+%\)" <<<"$1" &&
           grep -qx "  adding: empty/ (stored 0%)" <<<"$1"' _ "$output"
check "unzip -t" unzip -tqq "$archive"
check "7z t" bash -c '7z t "$1" >/dev/null' _ "$archive"
check "Python zipfile testzip, UTF-8 names flagged" python3 - "$archive" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    names = {i.filename: i for i in z.infolist()}
    for n in ("Grüße.txt", "café/ménu.txt"):
        assert names[n].flag_bits & 0x800, n
    assert not names["plain.txt"].flag_bits & 0x800
    assert "empty/" in names and names["empty/"].is_dir()
PY

same_tree() {  # same_tree A B: same names, bytes and last-write seconds
  python3 - "$1" "$2" <<'PY'
import os, sys, filecmp
a, b = sys.argv[1], sys.argv[2]
def walk(root):
    out = {}
    for d, dirs, files in os.walk(root):
        for n in dirs + files:
            p = os.path.join(d, n)
            out[os.path.relpath(p, root)] = p
    return out
ta, tb = walk(a), walk(b)
assert sorted(ta) == sorted(tb), (sorted(ta), sorted(tb))
for rel, p in ta.items():
    q = tb[rel]
    if os.path.isfile(p):
        assert filecmp.cmp(p, q, shallow=False), rel
        assert int(os.stat(p).st_mtime) == int(os.stat(q).st_mtime), rel
PY
}
mkdir "$work/unzipped" "$work/7z"
unzip -qq "$archive" -d "$work/unzipped"
check "unzip extracts the same bytes, names and times" same_tree "$src" "$work/unzipped"
7z x -o"$work/7z" "$archive" >/dev/null
check "7z extracts the same bytes, names and times" same_tree "$src" "$work/7z"

# Signed with the console signer, the archive verifies and still opens; a changed byte fails.
entropy=""
for i in $(seq 0 31); do entropy+="$(printf '%08X' $(( (i * 2654435761 + 12345) & 0xFFFFFFFF )))"; done
mkdir "$work/sigs"
capture id testkit genkey "$(hostpath "$work/sigs")" --entropy "$entropy" --from 946684800 \
  --to 1893456000 --pass "pass phrase" --time 1700000000
capture output vanecli "-k$(hostpath "$work/sigs/$id.key")" "-ppass phrase" "$(hostpath "$archive")" \
  "$(hostpath "$work/signed.zip")"
check "the console signer signs the archive" test "$status" -eq 0
capture output testkit verify "$(hostpath "$work/signed.zip")"
check "the signed archive verifies" bash -c 'test "$1" -eq 0 && grep -qx verified <<<"$2"' _ "$status" "$output"
check "and still opens in unzip, 7z (a warning at most) and Python" bash -c '
  unzip -tqq "$1" && { 7z t "$1" >/dev/null; test $? -le 1; } &&
  python3 -c "import sys, zipfile; assert zipfile.ZipFile(sys.argv[1]).testzip() is None" "$1"' _ "$work/signed.zip"
python3 - "$work/signed.zip" <<'PY'
import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(40)
    b = f.read(1)
    f.seek(40)
    f.write(bytes([b[0] ^ 1]))
PY
capture output testkit verify "$(hostpath "$work/signed.zip")"
check "a changed byte fails the check" test "$status" -ne 0

# 65,536 entries need the ZIP64 end records.
many="$work/many"
mkdir -p "$many"
python3 -c '
import os, sys
for i in range(65536):
    open(os.path.join(sys.argv[1], "f%05d" % i), "wb").close()' "$many"
capture output testkit zip "$(hostpath "$work/many.zip")" "*" --in "$(hostpath "$many")"
check "65,536 members are added" grep -q "^Total 65536 files added." <<<"$output"
check "ZIP64 end records that unzip, 7z and Python read" bash -c '
  unzip -tqq "$1" && 7z t "$1" >/dev/null &&
  python3 -c "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert len(z.infolist()) == 65536" "$1"' _ "$work/many.zip"

# Nothing is left at a destination that cannot be written or when nothing matches.
capture output testkit zip "$(hostpath "$work/no-folder/x.zip")" "*" --in "$(hostpath "$src")"
check "a destination in a missing folder fails by name" \
  grep -q "zip error: Could not create output file (.*x.zip)" <<<"$output"
capture output testkit zip "$(hostpath "$work/none.zip")" "*.none" --in "$(hostpath "$src")"
check "nothing to do leaves no archive" \
  bash -c 'grep -q "zip warning: name not matched: \*.none" <<<"$1" && ! test -e "$2"' _ "$output" "$work/none.zip"

# Links in the tree: a linked folder is never entered (one leading out, one making a loop), a linked
# file goes in only when it lies inside the tree, and the archive being written, found in the tree
# by a second run, is never a member of itself.
linked="$work/linked"
mkdir -p "$linked/d" "$work/outside"
printf 'inside' >"$linked/in.txt"
printf 'secret' >"$work/outside/secret.txt"
ln -s "$work/outside" "$linked/outlink"
ln -s .. "$linked/d/up"
ln -s ../in.txt "$linked/d/inlink.txt"
ln -s "$work/outside/secret.txt" "$linked/outfile.txt"
for round in first second; do
  capture output testkit zip "$(hostpath "$linked/self.zip")" "*" --in "$(hostpath "$linked")" --recurse
  check "links ($round run): the call succeeds" test "$status" -eq 0
done
names="$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$linked/self.zip")"
# Wine shows a linked file as the file itself (a linked folder as a reparse point), so there the
# file link that leads out cannot be told apart; Windows and the native build mark both.
expected="d/ d/inlink.txt in.txt "
[ "${QVN_WINDOWS:-OFF}" = ON ] && expected="d/ d/inlink.txt in.txt outfile.txt "
check "links: exactly the tree's own files, a link within it as its file" \
  test "$(sort <<<"$names" | tr '\n' ' ')" = "$expected"
check "links: the linked file holds its target's bytes" \
  test "$(unzip -p "$linked/self.zip" d/inlink.txt)" = inside
check "links: each linked folder skipped is named in the log" bash -c '
  grep -q "zip warning: not entering linked folder: .*outlink" <<<"$1" &&
  grep -q "zip warning: not entering linked folder: .*up" <<<"$1"' _ "$output"
if [ "${QVN_WINDOWS:-OFF}" != ON ]; then
  check "links: a linked file that leads out is named in the log" \
    grep -q "zip warning: link leads outside the folder, skipped: .*outfile.txt" <<<"$output"
fi

exit $((failures > 0))
