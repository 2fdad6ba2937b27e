// Private key files from disk, read with a fixed pass phrase: the reader must stay inside its
// buffers whatever the length and content, and a key it accepts must agree with the file's clear
// public part.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "crypto/pass_phrase.h"
#include "keystore/signature_id.h"
#include "keystore/key_file.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint8_t desKey[8];
    static bool derived = false;
    if (!derived) {
        passPhraseKey("fuzz", desKey, nullptr);
        derived = true;
    }
    if (size == 0) return 0;
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr) return 0;
    SignatureKey key{};
    int result = readPrivateKeyFile(key, desKey, stream);
    require(result == kKeyFileOk || result == kKeyFileShortRead ||
            result == kKeyFileWrongPassPhrase);
    if (result == kKeyFileOk) {
        std::rewind(stream);
        uint32_t modulus[kModulusWords];
        int32_t validity[2];
        require(readPublicKeyPart(stream, modulus, validity) == kKeyFileOk);
        require(std::equal(modulus, modulus + kModulusWords, key.modulus));
        require(validity[0] == key.validFrom && validity[1] == key.validTo);
        char id[kSignatureIdLength + 1];
        signatureIdOf(key.modulus, validity, id);
    } else {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&key);
        require(std::all_of(bytes, bytes + sizeof key, [](uint8_t b) { return b == 0; }));
    }
    std::fclose(stream);
    return 0;
}
