// Identity files as a user's folder may hold them: whatever the record lengths claim, the reader
// stays inside the data, and no field is longer than a record may be.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "signer/identity_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr) return 0;
    IdentityDefaults id = readIdentityStream(stream);
    std::fclose(stream);
    size_t total = 0;
    for (const std::string* field :
         {&id.email, &id.mailingAddress, &id.name, &id.otherInformation, &id.spare}) {
        if (field->size() > kMaxIdentityRecord) __builtin_trap();
        if (!field->empty()) total += field->size() + 4;  // its length word and its text
    }
    if (total > size) __builtin_trap();
    return 0;
}
