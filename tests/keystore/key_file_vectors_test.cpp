// Known answers for key files, made once from this code: a fixed key under a fixed pass phrase
// gives the stored bytes, and the stored bytes give the key back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "crypto/pass_phrase.h"
#include "keystore/key_file.h"
#include "tests/certs/test_keys.h"
#include "tests/support/hex.h"
#include "tests/support/scratch.h"
#include "tests/support/vectors.h"

// Runs both directions for each block of the vector file. The comparison of written bytes works
// because the same key, times and pass phrase must give the same file each time, with nothing
// random in it.
TEST(KeyFileVectors, AFixedKeyAndPassPhraseGiveTheStoredFile) {
    const std::vector<VectorBlock> blocks = readVectorFile("key_file.vec");
    ASSERT_FALSE(blocks.empty());
    const std::string folder = scratchFolder();
    for (const VectorBlock& v : blocks) {
        // The vector names a built-in test key by its number. The creation time is set from the
        // vector, as it is part of the stored bytes.
        SignatureKey key = testcerts::testKey(std::stoi(v.at("Key")));
        key.createdAt = static_cast<int32_t>(std::stol(v.at("CreatedAt")));
        uint8_t des[8];
        passPhraseKey(v.at("PassPhrase").c_str(), des, nullptr);

        const std::string path = folder + "key.key";
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(writePrivateKeyFile(key, des, out), kKeyFileOk);
        std::fclose(out);
        const std::vector<uint8_t> written = readFileBytes(path);
        EXPECT_EQ(toHex(written.data(), written.size()), v.at("File"));

        // Replaces the file just written with the stored bytes, so the reading half does not
        // depend on what the writer produced.
        ASSERT_TRUE(writeFileBytes(path, fromHex(v.at("File"))));
        FILE* in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        SignatureKey read{};
        EXPECT_EQ(readPrivateKeyFile(read, des, in), kKeyFileOk);
        std::fclose(in);
        EXPECT_EQ(std::memcmp(read.modulus, key.modulus, sizeof key.modulus), 0);
        EXPECT_EQ(std::memcmp(read.primeP, key.primeP, sizeof key.primeP), 0);
        EXPECT_EQ(read.validFrom, key.validFrom);
        EXPECT_EQ(read.validTo, key.validTo);
    }
}
