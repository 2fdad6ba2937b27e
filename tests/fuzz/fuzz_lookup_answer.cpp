// The directory's answers to a lookup: any status and body. Every answer comes to one of the
// states, a revocation always with its time, a failure always with why.
#include <cstddef>
#include <cstdint>
#include <string>

#include "verify/id_lookup.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int status = data[0] < 128 ? 200 : data[0] < 192 ? 404 : 100 + data[0];
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const LookupResult r = readLookupAnswer(status, body, "AAAA-BBBB-CCCCC--DDDD-EEEE-FFFFF");
    if (r.state == LookupState::Revoked) require(r.revokedAt >= 0);
    require((r.state == LookupState::Unreachable) == !r.detail.empty());
    require(!lookupText(r).empty());
    return 0;
}
