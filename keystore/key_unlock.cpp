/*
 * Unlocks a key file with a key derived from the pass phrase, clearing both secrets along the way.
 */
#include "keystore/key_unlock.h"

#include <algorithm>

#include "crypto/pass_phrase.h"
#include "crypto/wipe.h"

int readKeyFileWithPassPhrase(FILE* file, std::string& passPhrase, SignatureKey& key,
                              uint8_t* derivedKey8) {
    uint8_t desKey[8];
    passPhraseKey(passPhrase.c_str(), desKey, nullptr);
    // The bytes are overwritten first, because clear() only resets the length.
    if (!passPhrase.empty()) secureWipe(passPhrase.data(), passPhrase.size());
    passPhrase.clear();
    std::rewind(file);
    int result = readPrivateKeyFile(key, desKey, file);
    // On failure derivedKey8 stays untouched.
    if (derivedKey8 != nullptr && result == kKeyFileOk) std::copy(desKey, desKey + 8, derivedKey8);
    secureWipe(desKey, sizeof desKey);
    return result;
}
