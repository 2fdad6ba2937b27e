// Known answers for the signature scheme, made once from this code: a change on the signing and
// the recovering side at once still fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "crypto/signature_scheme.h"
#include "tests/certs/test_keys.h"
#include "tests/support/hex.h"
#include "tests/support/vectors.h"

namespace {

// Words as the trailer writes them: eight hexadecimal digits each, word 0 first.
std::string wordsHex(const uint32_t* words, int count) {
    std::string text;
    char word[9];
    for (int i = 0; i < count; ++i) {
        std::snprintf(word, sizeof word, "%08lX", static_cast<unsigned long>(words[i]));
        text += word;
    }
    return text;
}

}  // namespace

TEST(SignatureVectors, FixedKeysAndBlocksGiveTheStoredSignatures) {
    const std::vector<VectorBlock> blocks = readVectorFile("signature.vec");
    ASSERT_FALSE(blocks.empty());
    for (const VectorBlock& v : blocks) {
        const SignatureKey& key = testcerts::testKey(std::stoi(v.at("Key")));
        const std::vector<uint8_t> block = fromHex(v.at("Block"));
        ASSERT_EQ(block.size(), static_cast<size_t>(kMessageBlockBytes));
        EXPECT_EQ(wordsHex(key.modulus, kModulusWords), v.at("Modulus")) << "Key " << v.at("Key");
        uint32_t signature[kModulusWords];
        ASSERT_EQ(signMessage(key, kMessageBlockBytes, block.data(), signature), kSignOk);
        EXPECT_EQ(wordsHex(signature, kModulusWords), v.at("Signature"))
            << "Block " << v.at("Block");

        // The stored signature recovers the block under the stored modulus.
        std::vector<uint8_t> stored = fromHex(v.at("Signature"));
        std::vector<uint8_t> modulusBytes = fromHex(v.at("Modulus"));
        ASSERT_EQ(stored.size(), 4u * kModulusWords);
        ASSERT_EQ(modulusBytes.size(), 4u * kModulusWords);
        uint32_t words[kModulusWords], modulus[kModulusWords];
        for (int i = 0; i < kModulusWords; ++i) {
            words[i] = modulus[i] = 0;
            for (int b = 0; b < 4; ++b) {
                words[i] = words[i] << 8 | stored[static_cast<size_t>(4 * i + b)];
                modulus[i] = modulus[i] << 8 | modulusBytes[static_cast<size_t>(4 * i + b)];
            }
        }
        int bits = 0;
        uint8_t recovered[64] = {};
        ASSERT_EQ(recoverMessage(modulus, words, bits, recovered), 0);
        EXPECT_EQ(bits, 8 * kMessageBlockBytes);
        EXPECT_EQ(toHex(recovered, kMessageBlockBytes), toHex(block.data(), block.size()));
    }
}
