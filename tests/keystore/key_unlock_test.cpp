#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "crypto/pass_phrase.h"
#include "keystore/key_unlock.h"
#include "tests/certs/test_keys.h"
#include "tests/support/scratch.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

TEST(KeyUnlock, ReadsFromTheStartAndLeavesNoPassPhraseBehind) {
    const SignatureKey& original = testcerts::testKey(0);
    std::string path = scratchFolder() + "k.key";
    uint8_t desKey[8];
    passPhraseKey("open sesame", desKey, nullptr);
    {
        std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
        ASSERT_TRUE(f);
        ASSERT_EQ(writePrivateKeyFile(original, desKey, f.get()), kKeyFileOk);
    }
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    ASSERT_TRUE(f);

    // A wrong pass phrase, with the stream left at its end by an earlier read.
    std::fseek(f.get(), 0, SEEK_END);
    SignatureKey key{};
    uint8_t handedBack[8] = {};
    std::string typed = "open says me";
    EXPECT_EQ(readKeyFileWithPassPhrase(f.get(), typed, key, handedBack), kKeyFileWrongPassPhrase);
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(std::memcmp(handedBack, "\0\0\0\0\0\0\0\0", 8), 0);  // nothing for a wrong one

    typed = "open sesame";
    EXPECT_EQ(readKeyFileWithPassPhrase(f.get(), typed, key, handedBack), kKeyFileOk);
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(std::memcmp(&key, &original, sizeof key), 0);
    EXPECT_EQ(std::memcmp(handedBack, desKey, 8), 0);
    // The key handed back reads the file again without the pass phrase.
    std::rewind(f.get());
    SignatureKey again{};
    EXPECT_EQ(readPrivateKeyFile(again, handedBack, f.get()), kKeyFileOk);
}

}  // namespace
