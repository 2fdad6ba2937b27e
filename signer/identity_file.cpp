#include "signer/identity_file.h"

#include "crypto/byte_order.h"

namespace {

// One record: a 32-bit little-endian length and that many bytes. A record that is too long or cut
// short leaves the field empty; reading goes on where this read stopped.
std::string readIdentityRecord(FILE* file) {
    uint8_t length[4];
    if (std::fread(length, 1, 4, file) != 4) return {};
    uint32_t n = getLittleEndian(length);
    bool tooLong = n > kMaxIdentityRecord;
    size_t wanted = tooLong ? kMaxIdentityRecord : n;
    std::string text(wanted, '\0');
    size_t got = wanted == 0 ? 0 : std::fread(text.data(), 1, wanted, file);
    if (tooLong || got != wanted) return {};
    return text;
}

}  // namespace

IdentityDefaults readIdentityStream(FILE* file) {
    IdentityDefaults identity;
    identity.email = readIdentityRecord(file);
    identity.mailingAddress = readIdentityRecord(file);
    identity.name = readIdentityRecord(file);
    identity.otherInformation = readIdentityRecord(file);
    identity.spare = readIdentityRecord(file);
    return identity;
}

IdentityDefaults readIdentityFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    IdentityDefaults identity = readIdentityStream(file);
    std::fclose(file);
    return identity;
}
