#include "tests/tools/testkit/key_access.h"

#include <cstdio>

#include "crypto/pass_phrase.h"
#include "crypto/wipe.h"
#include "tests/tools/testkit/testkit.h"

namespace testkit {

int readKeyFile(const std::string& path, const std::string& passPhrase, SignatureKey& key) {
    uint8_t desKey[8];
    passPhraseKey(passPhrase.c_str(), desKey, nullptr);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) fail("cannot open " + path);
    int rc = readPrivateKeyFile(key, desKey, f);
    std::fclose(f);
    secureWipe(desKey, sizeof desKey);
    return rc;
}

SignatureKey unlockKeyFile(const std::string& path, const std::string& passPhrase) {
    SignatureKey key{};
    int rc = readKeyFile(path, passPhrase, key);
    if (rc != 0) fail("cannot read " + path + " (result " + std::to_string(rc) + ")");
    return key;
}

}  // namespace testkit
