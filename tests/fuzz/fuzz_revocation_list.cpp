// Revocation lists as downloaded from anywhere: any bytes at all. Nothing but a list signed by a
// key given may be read, and a list read names only well-formed IDs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "verify/maker_notary.h"
#include "verify/revocation_list.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TrustedList maker = [] {
        TrustedList list;
        std::string why;
        makerNotary(list, why);
        return list;
    }();
    RevocationList list;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int result = parseRevocationList(text, maker.notaryKeys, 1750000000, list);
    // Without the maker's private key no input can be signed by it.
    require(result != kRevocationListRead);
    require(result == kRevocationListMalformed || result == kRevocationListNotVerified);
    require(list.revoked.empty());
    return 0;
}
