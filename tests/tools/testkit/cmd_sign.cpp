// testkit sign: signs a 32-byte block with a key file and prints the signature words.
#include <cstdio>
#include <string>
#include <vector>

#include "crypto/signature_scheme.h"
#include "keystore/key_file.h"
#include "tests/tools/testkit/key_access.h"
#include "tests/tools/testkit/testkit.h"

namespace {

int sign(const testkit::Args& args) {
    std::string path = args.at(0, "key file");
    std::vector<uint8_t> block;
    // parseHex accepts any even length, the empty text included, so the size check is what insists
    // on 32 bytes from 64 digits.
    if (!testkit::parseHex(args.get("block"), block) || block.size() != kMessageBlockBytes)
        testkit::fail("--block needs 64 hexadecimal digits");
    SignatureKey key = testkit::unlockKeyFile(path, args.get("pass"));
    uint32_t signature[kModulusWords];
    int rc = signMessage(key, kMessageBlockBytes, block.data(), signature);
    // Wiped before the result is looked at, because fail exits the process and would skip a later
    // wipe.
    wipeSignatureKey(key);
    if (rc != 0) testkit::fail("signing failed with " + std::to_string(rc));
    // The separator goes before every word but the first, so the line has no trailing blank.
    for (int k = 0; k < kModulusWords; ++k)
        std::printf(k ? " %08lX" : "%08lX", static_cast<unsigned long>(signature[k]));
    std::printf("\n");
    return 0;
}

}  // namespace

TESTKIT_COMMAND("sign",
                "sign KEYFILE --pass TEXT --block HEX: signs a 32-byte block and prints the 32 "
                "signature words, word 0 first",
                sign);
