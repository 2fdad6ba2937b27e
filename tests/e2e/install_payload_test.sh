# The payload reader on archives made by other tools: Info-ZIP's zip (stored and deflated members,
# folder entries, nested paths), Python's zipfile writing to a pipe (flag bit 3), both behind other
# data; a bzip2 member and a damaged CRC; the rollback through the uninstall script.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if [ "${QVN_WINDOWS:-OFF}" = ON ]; then sep='\'; else sep='/'; fi
# Archivers store local times: a zone with daylight saving shows whether they are read as such.
export TZ="EST5EDT,M3.2.0,M11.1.0"

src="$work/src"
mkdir -p "$src/docs/deep" "$src/empty dir" "$src/bin"
printf 'Read me.\r\n' >"$src/ReadMe.txt"
head -c 300000 /dev/urandom >"$src/bin/random.bin"
python3 -c 'import sys; sys.stdout.write("".join("line %d of some text\n" % i for i in range(20000)))' \
  >"$src/docs/deep/text.txt"
: >"$src/docs/empty.txt"
printf 'small' >"$src/docs/small.txt"
# Even seconds (MS-DOS times keep two-second steps), two months apart: summer and winter times.
i=0
while IFS= read -r f; do
  touch -d "@$((1683356890 + i * (61 * 86400 + 3602)))" "$f"
  i=$((i + 1))
done < <(find "$src" -type f | sort)
files="$(find "$src" -type f | wc -l)"

# Files with their sizes and times, and folders by name (the reader gives folders no times).
listing() { (cd "$1" && find . -mindepth 1 \( -type f -printf 'f %P %s %T@\n' \) -o -printf '%y %P\n' | sort); }

# extract NAME: unpacks $work/NAME/data.sz into $work/NAME-out with the script $work/NAME.lst.
extract() {
  capture o testkit extract "$(hostpath "$work/$1")" "$(hostpath "$work/$1-out")" \
    --script "$(hostpath "$work/$1.lst")"
  script="$(tr -d '\r' <"$work/$1.lst")"
}

same_tree() { [ "$(listing "$src")" = "$(listing "$work/$1-out")" ] && diff -r "$src" "$work/$1-out" >/dev/null; }

# Info-ZIP: .bin stored, the rest deflated, with folder entries.
mkdir -p "$work/zip"
(cd "$src" && zip -q -r -n .bin "$work/zip/data.sz" .)
methods="$(unzip -Z "$work/zip/data.sz")"
check "zip wrote stored and deflated members" bash -c '[[ "$1" == *" stor "* && "$1" == *" defN "* ]]' _ "$methods"
extract zip
check "zip payload extracts" [ "$status" -eq 0 ]
check "zip payload: no messages" bash -c '! grep -q "^message" <<<"$1"' _ "$o"
check "zip payload: files, folders, bytes and times" same_tree zip
check "zip payload: every file listed" [ "$(grep -c '^File:' <<<"$script")" -eq "$files" ]
check "zip payload: nested name listed" contains "$script" \
  "File:$(hostpath "$work/zip-out")${sep}docs${sep}deep${sep}text.txt"

# Python's zipfile on a pipe cannot seek back, so sizes and CRCs follow the data (flag bit 3).
mkdir -p "$work/py"
python3 - "$src" <<'PY' | cat >"$work/py/data.sz"
import os, sys, zipfile
src = sys.argv[1]
with zipfile.ZipFile(sys.stdout.buffer, "w") as z:
    for root, dirs, names in sorted(os.walk(src)):
        rel = os.path.relpath(root, src)
        if rel != ".":
            z.write(root, rel + "/")
        for n in sorted(names):
            method = zipfile.ZIP_STORED if n.endswith(".bin") else zipfile.ZIP_DEFLATED
            z.write(os.path.join(root, n), os.path.normpath(os.path.join(rel, n)), method)
PY
bit3="$(python3 -c 'import sys, zipfile; print(all(i.flag_bits & 8 for i in zipfile.ZipFile(sys.argv[1]).infolist() if not i.is_dir()))' "$work/py/data.sz")"
check "python wrote data descriptors" [ "$bit3" = True ]
extract py
check "python payload extracts" [ "$status" -eq 0 ]
check "python payload: files, folders, bytes and times" same_tree py

# Both behind 50,000 bytes of other data.
for kind in zip py; do
  mkdir -p "$work/$kind-behind"
  { head -c 50000 /dev/urandom; cat "$work/$kind/data.sz"; } >"$work/$kind-behind/data.sz"
  extract "$kind-behind"
  check "$kind payload behind other data extracts" [ "$status" -eq 0 ]
  check "$kind payload behind other data: same tree" same_tree "$kind-behind"
done

# A bzip2 member is refused by name; the file is listed, so a rollback removes it.
mkdir -p "$work/bz"
(cd "$src" && zip -q -Z bzip2 "$work/bz/data.sz" docs/deep/text.txt)
check "zip wrote a bzip2 member" bash -c '[[ "$(unzip -Z "$1")" == *" bzp2 "* ]]' _ "$work/bz/data.sz"
extract bz
check "bzip2 member gives 1" [ "$status" -eq 1 ]
check "bzip2 message" contains "$o" "message: [Unknown Compression Method!] docs${sep}deep${sep}text.txt"
check "bzip2 member listed" contains "$script" "File:$(hostpath "$work/bz-out")${sep}docs${sep}deep${sep}text.txt"

# A damaged CRC: the file stays, is named and listed; the rollback then removes every listed file.
mkdir -p "$work/crc"
(cd "$src" && zip -q -0 "$work/crc/data.sz" ReadMe.txt docs/small.txt)
python3 - "$work/crc/data.sz" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
local = data.find(b"PK\x03\x04", data.find(b"PK\x03\x04") + 1)  # the second member
central = data.find(b"PK\x01\x02", data.find(b"PK\x01\x02") + 1)
for at in (local + 14, central + 16):
    data[at] ^= 0x01
open(sys.argv[1], "wb").write(data)
PY
extract crc
check "damaged CRC gives 2" [ "$status" -eq 2 ]
check "CRC message names the file" contains "$o" "message: [CRC check error!] docs${sep}small.txt"
check "damaged member left in place" cmp -s "$src/docs/small.txt" "$work/crc-out/docs/small.txt"
check "both members listed" [ "$(grep -c '^File:' <<<"$script")" -eq 2 ]
capture o testkit uninstall "$(hostpath "$work/crc.lst")" --mode 0
check "rollback runs" [ "$status" -eq 0 ]
check "rollback removed the files" [ -z "$(find "$work/crc-out" -type f)" ]

# No payload at all: 2, and nothing is made.
mkdir -p "$work/none"
extract none
check "missing payload gives 2" [ "$status" -eq 2 ]
check "missing payload makes no folder" [ ! -e "$work/none-out" ]

finish
