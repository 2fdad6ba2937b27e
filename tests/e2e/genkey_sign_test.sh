# testkit genkey and sign: the same entropy and the same second give the same key, and so the
# same signature ID and signature, in every build.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

entropy=""
for i in $(seq 0 31); do entropy+="$(printf '%08X' $(( (i * 2654435761 + 12345) & 0xFFFFFFFF )))"; done
dir="$work/sigs"
mkdir -p "$dir"

capture id testkit genkey "$(hostpath "$dir")" --entropy "$entropy" --from 946684800 --to 1893456000 \
  --pass "pass phrase" --time 1700000000
check "genkey succeeds" [ "$status" -eq 0 ]
check "the fixed entropy and second give the known ID" [ "$id" = "FXYA-6AYJ-J4QM1--HE2R-51HY-87B4S" ]
check "writes the private key file" [ -f "$dir/$id.key" ]
check "private key file is 684 bytes" [ "$(stat -c %s "$dir/$id.key" 2>/dev/null)" = 684 ]
check "writes the public signature file" [ -f "$dir/$id.txt" ]
check "public file names the ID" grep -q "^$id"$'\r'"\$" "$dir/$id.txt"

capture fields testkit keyfile-read "$(hostpath "$dir/$id.key")" --pass "pass phrase"
check "key file reads back" contains "$fields" "result: 0"
check "createdAt is the given second" contains "$fields" "createdAt: 1700000000"
check "reserved is zero" contains "$fields" "reserved: 0"

block=00112233445566778899AABBCCDDEEFF386D438070DBD8806553F1000000002A
capture sig testkit sign "$(hostpath "$dir/$id.key")" --pass "pass phrase" --block "$block"
check "sign succeeds" [ "$status" -eq 0 ]
check "32 words" [ "$(wc -w <<<"$sig")" -eq 32 ]
check "the known signature" [ "$sig" = "FC6BF9D0 6B9DF74D 59842485 2650B51C 7E6BCD25 921F9495 D9A36BB0 E2E9E3BE 5A2094EA DC9E66A7 B235B1AE A992F33C 47DDADDD 7B368687 F95F4AB1 1CD2BC51 4E238DA4 26BADE30 48C7B569 2E29BDD2 AFF04668 78B8E254 F0D72099 E133B5C3 932205CA B762B516 FB19A827 1A6C1C2B DCA59B4D 1B478835 FF2D2A19 7AB74A8B" ]

capture o testkit sign "$(hostpath "$dir/$id.key")" --pass "wrong" --block "$block"
check "wrong pass phrase fails" [ "$status" -ne 0 ]

finish
