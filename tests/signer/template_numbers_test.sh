# Every dialog template of the windowed signer has a number of its own: two views whose resource
# headers give the same IDD number would make one program show the other's template.
set -uo pipefail
: "${QVN_SOURCE:?}"
dupes="$(grep -h '^#define IDD_' "$QVN_SOURCE"/signer/win32/*_resource.h | awk '{print $3}' | sort | uniq -d)"
if [ -n "$dupes" ]; then
  echo "template numbers used twice:"
  for n in $dupes; do grep -H "^#define IDD_.* $n\$" "$QVN_SOURCE"/signer/win32/*_resource.h; done
  exit 1
fi
echo "ok   $(grep -h '^#define IDD_' "$QVN_SOURCE"/signer/win32/*_resource.h | wc -l) template numbers, all distinct"
