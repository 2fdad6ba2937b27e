// The stub's check of its own signature trailer, made before anything is extracted: the MD5 of
// everything the trailer covers, the block recovered from the signature under the modulus the
// trailer carries, the validity, and the signature ID the options block names.
#pragma once

#include <stdint.h>

#include "stubs/stub_file.h"

struct SelfCheck {
    uint32_t trailerStart = 0;  // the archive ends here
    uint32_t timeStamp = 0;
    uint32_t serialNumber = 0;
    char signatureId[33] = {};
};

// True when the trailer is whole, matches the file and was made within its validity by the key
// whose ID is expectedId. False with the reason set otherwise.
bool checkOwnSignature(StubFile& file, const char* expectedId, SelfCheck& check);
