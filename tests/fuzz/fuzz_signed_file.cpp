// Signed files as recipients receive them: any bytes at all, most of them with a trailer-like end.
// The verifier must give one of its results with a reason, and call nothing valid that it did not
// recover and match.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "verify/signed_file_check.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryByteSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    const VerifyReport r = verifySignedSource(source, 1500000000);
    switch (r.status) {
        case VerifyStatus::Valid:
            require(r.trailerRead && r.signatureVerified && r.reason.empty());
            require(r.layout.signedEnd > 0 && static_cast<size_t>(r.layout.signedEnd) <= size);
            require(r.layout.certBlock != 'C' || !r.notaries.empty());
            break;
        case VerifyStatus::Invalid:
        case VerifyStatus::Unsigned: require(!r.reason.empty()); break;
        case VerifyStatus::ReadError: __builtin_trap();  // memory never fails to read
    }
    return 0;
}
