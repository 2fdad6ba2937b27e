/*
 * Opens a key file for the subcommands in two layers: readKeyFile hands the unlock's result code
 * back for the caller to judge, and unlockKeyFile builds on it and ends the program on any result
 * but 0.
 */
#include "tests/tools/testkit/key_access.h"

#include <cstdio>

#include "keystore/key_unlock.h"
#include "tests/tools/testkit/testkit.h"

namespace testkit {

int readKeyFile(const std::string& path, const std::string& passPhrase, SignatureKey& key) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) fail("cannot open " + path);
    std::string phrase = passPhrase;  // wiped by the unlock
    int rc = readKeyFileWithPassPhrase(f, phrase, key);
    std::fclose(f);
    return rc;
}

SignatureKey unlockKeyFile(const std::string& path, const std::string& passPhrase) {
    SignatureKey key{};
    int rc = readKeyFile(path, passPhrase, key);
    if (rc != 0) fail("cannot read " + path + " (result " + std::to_string(rc) + ")");
    return key;
}

}  // namespace testkit
