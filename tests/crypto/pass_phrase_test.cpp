/*
 * Pins the key derivation to MD5 over a 256-byte buffer that holds the phrase followed by zeros:
 * digest bytes 0 to 7 become the key and bytes 8 to 15 the check value, which a caller can decline
 * with nullptr.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crypto/md5.h"
#include "crypto/pass_phrase.h"
#include "tests/support/hex.h"

TEST(PassPhraseKey, EmptyPassPhraseIsMd5OfTheZeroBuffer) {
    uint8_t zeros[256] = {};
    uint8_t digest[16];
    md5Digest(zeros, sizeof zeros, digest);
    uint8_t key[8], check[8];
    passPhraseKey("", key, check);
    EXPECT_EQ(toHex(key, 8), toHex(digest, 8));
    EXPECT_EQ(toHex(check, 8), toHex(digest + 8, 8));
}

TEST(PassPhraseKey, TakesThePhraseByteForByte) {
    uint8_t buffer[256] = {};
    std::memcpy(buffer, "Secret Phrase", 13);
    uint8_t digest[16];
    md5Digest(buffer, sizeof buffer, digest);
    uint8_t key[8], lower[8];
    passPhraseKey("Secret Phrase", key, nullptr);
    EXPECT_EQ(toHex(key, 8), toHex(digest, 8));
    passPhraseKey("secret phrase", lower, nullptr);
    EXPECT_NE(toHex(key, 8), toHex(lower, 8));
}

TEST(PassPhraseKey, PhrasesLongerThan255CharactersAreCut) {
    // This phrase fills the limit exactly, so the four characters appended below must leave the
    // key unchanged.
    std::string longest(kMaxPassPhraseLength, 'x');
    uint8_t a[8], b[8];
    passPhraseKey(longest.c_str(), a, nullptr);
    passPhraseKey((longest + "more").c_str(), b, nullptr);
    EXPECT_EQ(toHex(a, 8), toHex(b, 8));
}
