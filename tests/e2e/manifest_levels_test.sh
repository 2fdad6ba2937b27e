# Every program states the rights it runs with: the installer and the uninstaller ask for an
# administrator, everything else runs as its user (without a statement, Windows guesses from the
# name and redirects writes to protected folders into the user's own store).
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

level() {
  python3 - "$1" <<'PY'
import re, sys
levels = re.findall(rb'requestedExecutionLevel level="(\w+)"', open(sys.argv[1], "rb").read())
print(",".join(l.decode() for l in levels) or "none")
PY
}

stubs="$(dirname "$QVN_BIN")/stubs"
for program in vanemark vanecli vanesign vaneverify vanecheck testkit; do
  check "$program runs as its user" [ "$(level "$QVN_BIN/$program.exe")" = asInvoker ]
done
for stub in sfx sfi; do
  check "the $stub stub runs as its user" [ "$(level "$stubs/$stub.exe")" = asInvoker ]
done
for program in setup UninstallQVN; do
  check "$program asks for an administrator" [ "$(level "$QVN_BIN/$program.exe")" = requireAdministrator ]
  check "the released $program too" [ "$(level "$QVN_RELEASE/$program.exe")" = requireAdministrator ]
done
finish
