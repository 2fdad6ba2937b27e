// Trusted lists as users write them, in any editor: any bytes at all. Every entry read must be a
// signature ID in upper case, and a refused list must name a line within it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "verify/trusted_list.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

void requireId(const std::string& id) {
    require(id.size() == 32);
    for (char c : id) require(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr) return 0;
    TrustedList list;
    int badLine = 0;
    const int result = readTrustedList(file, list, badLine);
    std::fclose(file);
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    if (result == kTrustedListBadLine) {
        require(badLine >= 1 && static_cast<size_t>(badLine) <= lines);
    } else {
        require(result == kTrustedListRead);
        require(list.signers.size() + list.notaries.size() <= lines);
    }
    for (const std::string& id : list.signers) requireId(id);
    for (const std::string& id : list.notaries) requireId(id);
    VerifyReport report;
    report.signatureId = list.signers.empty() ? std::string() : list.signers.front();
    require(signatureTrusted(report, list) == !list.signers.empty());
    return 0;
}
