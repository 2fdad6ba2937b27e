/*
 * Checks the private key file in both formats, its public part, and the text form of a public key.
 * The helpers turn a pass phrase into a DES key and go through real files in the scratch folder;
 * the tests then look at the raw bytes, or damage them and read again. The offsets used throughout
 * follow from the 684-byte layout: a 12-byte header, 67 encrypted blocks of 8 bytes up to 548, the
 * clear modulus up to 676 and two validity times.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "crypto/des.h"
#include "crypto/pass_phrase.h"
#include "keystore/key_file.h"
#include "tests/certs/test_keys.h"
#include "tests/support/scratch.h"

namespace {

// A real key pair (the reader checks the secret part against the modulus) of one of a few seeds.
SignatureKey randomKey(uint32_t seed) {
    // Seeds that leave the same remainder share a key pair: 1, 4 and 7 all give key 1. The result
    // is a copy, so a test may alter it.
    SignatureKey key = testcerts::testKey(static_cast<int>(seed % 3));
    // One second after validFrom, so a mix-up of the two times shows, and not zero, which is what
    // a format 1 file reads as.
    key.createdAt = 946684801;
    key.reserved = 0;
    return key;
}

// Returns the path so that a call can be nested. The checks are EXPECT because gtest's ASSERT
// macros return without a value and do not compile in a function that returns one.
std::string writeKey(const SignatureKey& key, const char* passPhrase, const std::string& path) {
    uint8_t desKey[8];
    passPhraseKey(passPhrase, desKey, nullptr);
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(writePrivateKeyFile(key, desKey, f), kKeyFileOk);
    std::fclose(f);
    return path;
}

// Hands back the reader's code unchecked, since many callers expect a failure.
int readKey(const std::string& path, const char* passPhrase, SignatureKey& key) {
    uint8_t desKey[8];
    passPhraseKey(passPhrase, desKey, nullptr);
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    int rc = readPrivateKeyFile(key, desKey, f);
    std::fclose(f);
    return rc;
}

}  // namespace

TEST(PrivateKeyFile, RoundTripReproducesEveryField) {
    SignatureKey key = randomKey(1);
    std::string path = writeKey(key, "pass phrase", scratchFolder() + "k.key");
    EXPECT_EQ(readFileBytes(path).size(), static_cast<size_t>(kPrivateKeyFileSize));
    SignatureKey back{};
    ASSERT_EQ(readKey(path, "pass phrase", back), kKeyFileOk);
    // Compares the struct as a whole, so a field that the key sets but the file does not carry
    // fails here too.
    EXPECT_EQ(0, std::memcmp(&key, &back, sizeof key));
}

TEST(PrivateKeyFile, WrongPassPhraseIsRecognised) {
    std::string path = writeKey(randomKey(2), "right", scratchFolder() + "k.key");
    SignatureKey back{};
    // The two phrases differ in the case of one letter, so case has to count.
    EXPECT_EQ(readKey(path, "Right", back), kKeyFileWrongPassPhrase);
}

TEST(PrivateKeyFile, ByteOrdersOfClearPartAndEncryptedBlock) {
    SignatureKey key = randomKey(3);
    // Four different bytes make the word order visible. The secret part no longer fits this
    // modulus, so the test looks at bytes and never reads the key back; the writer accepts it all
    // the same.
    key.modulus[0] = 0x11223344;
    std::string path = writeKey(key, "x", scratchFolder() + "k.key");
    std::vector<uint8_t> bytes = readFileBytes(path);
    ASSERT_EQ(bytes.size(), 684u);
    const uint8_t magic[8] = {0xA7, 0xF7, 0x0D, 0x8B, 0xA2, 0xA9, 0x33, 0xBA};
    EXPECT_EQ(0, std::memcmp(bytes.data(), magic, 8));
    EXPECT_EQ(bytes[11], 32);  // word count, big-endian
    const uint8_t clearWord0[4] = {0x11, 0x22, 0x33, 0x44};
    // The clear copy starts behind the header and the encrypted block: 12 + 67 x 8 = 548.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 548, clearWord0, 4));
    // validFrom 946684800 = 0x386D4380, big-endian at 676.
    const uint8_t from[4] = {0x38, 0x6D, 0x43, 0x80};
    EXPECT_EQ(0, std::memcmp(bytes.data() + 676, from, 4));
    uint8_t desKey[8];
    passPhraseKey("x", desKey, nullptr);
    desCbcDecrypt(desKey, bytes.data() + 12, 67);
    const uint8_t blockWord0[4] = {0x44, 0x33, 0x22, 0x11};
    // Inside the block the same word is stored low byte first. The modulus takes bytes 400 to 527
    // of the block, right before the last two words.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 12 + 400, blockWord0, 4));
}

TEST(PrivateKeyFile, FormatOneReadsWithoutCreationTime) {
    SignatureKey key = randomKey(4);
    std::string path = writeKey(key, "old", scratchFolder() + "k.key");
    std::vector<uint8_t> bytes = readFileBytes(path);
    uint8_t desKey[8];
    passPhraseKey("old", desKey, nullptr);
    // Rebuild the file as format 1: magic ending BB, a 528-byte block without the last two words.
    desCbcDecrypt(desKey, bytes.data() + 12, 67);
    // Keeps the header and 66 decrypted blocks, which drops the 8 bytes of creation time and
    // reserved word.
    std::vector<uint8_t> old(bytes.begin(), bytes.begin() + 12 + 528);
    old[7] = 0xBB;
    desCbcEncrypt(desKey, old.data() + 12, 66);
    // The clear part is copied unchanged: 12 + 528 + 136 = 676 bytes.
    old.insert(old.end(), bytes.begin() + 548, bytes.end());
    ASSERT_EQ(old.size(), 676u);
    std::string oldPath = scratchFolder() + "old.key";
    ASSERT_TRUE(writeFileBytes(oldPath, old));

    SignatureKey back{};
    ASSERT_EQ(readKey(oldPath, "old", back), kKeyFileOk);
    EXPECT_EQ(back.createdAt, 0);
    EXPECT_EQ(back.reserved, 0u);
    EXPECT_EQ(0, std::memcmp(back.modulus, key.modulus, sizeof key.modulus));
    EXPECT_EQ(back.validTo, key.validTo);

    uint32_t modulus[32];
    int32_t validity[2];
    FILE* f = std::fopen(oldPath.c_str(), "rb");
    // Takes no DES key: the public part comes from the clear copy, which starts 8 bytes earlier in
    // this format, at 540.
    ASSERT_EQ(readPublicKeyPart(f, modulus, validity), kKeyFileOk);
    std::fclose(f);
    EXPECT_EQ(0, std::memcmp(modulus, key.modulus, sizeof modulus));
    EXPECT_EQ(validity[0], key.validFrom);
}

TEST(PrivateKeyFile, ShortAndForeignFiles) {
    SignatureKey key = randomKey(5);
    std::string path = writeKey(key, "p", scratchFolder() + "k.key");
    std::vector<uint8_t> bytes = readFileBytes(path);
    // One cut for each part of the file; 12 ends exactly behind the header, and 680 leaves one of
    // the two validity times.
    struct Case {
        const char* what;
        size_t keep;
        int expected;
    } cases[] = {{"empty", 0, kKeyFileShortRead},
                 {"header only", 12, kKeyFileShortRead},
                 {"cut in the block", 300, kKeyFileShortRead},
                 {"cut in the clear modulus", 600, kKeyFileShortRead},
                 {"cut in the validity", 680, kKeyFileShortRead}};
    for (const Case& c : cases) {
        std::string p = scratchFolder() + "short.key";
        writeFileBytes(p, std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.keep));
        SignatureKey back{};
        EXPECT_EQ(readKey(p, "p", back), c.expected) << c.what;
    }
    // A foreign file of the right length fails the modulus comparison.
    std::vector<uint8_t> foreign(684, 0x5A);
    std::string p = scratchFolder() + "foreign.key";
    writeFileBytes(p, foreign);
    SignatureKey back{};
    EXPECT_EQ(readKey(p, "p", back), kKeyFileWrongPassPhrase);
}

// A secret part that does not fit the modulus would sign with a faulty root, which reveals the
// factors; every such file reads as damaged, whatever the pass phrase.
TEST(PrivateKeyFile, DamagedSecretPartReadsAsDamaged) {
    const SignatureKey good = randomKey(7);
    std::string path = writeKey(good, "p", scratchFolder() + "k.key");
    const std::vector<uint8_t> bytes = readFileBytes(path);
    // One bit flipped anywhere in the encrypted primes, coefficients and modulus.
    for (size_t offset = 12; offset < 12 + 528; ++offset) {
        std::vector<uint8_t> flipped = bytes;
        // The bit moves along with the offset: byte 12 has bit 4 flipped, byte 13 bit 5, byte 16
        // bit 0.
        flipped[offset] ^= static_cast<uint8_t>(1u << (offset % 8));
        std::string p = scratchFolder() + "flipped.key";
        writeFileBytes(p, flipped);
        SignatureKey back{};
        ASSERT_EQ(readKey(p, "p", back), kKeyFileWrongPassPhrase) << "offset " << offset;
        // A refused key must not leave its primes with the caller; the first word stands for the
        // rest.
        EXPECT_EQ(back.primeP[0], 0u) << "wiped";
    }
    struct Case {
        const char* what;
        void (*damage)(SignatureKey&);
    } cases[] = {
        {"crtP + 1", [](SignatureKey& k) { ++k.crtP[0]; }},
        {"crtP - 1", [](SignatureKey& k) { --k.crtP[0]; }},
        {"crtQ + 1", [](SignatureKey& k) { ++k.crtQ[0]; }},
        {"crtQ - 1", [](SignatureKey& k) { --k.crtQ[0]; }},
        {"crtP + N",
         [](SignatureKey& k) {
             // Adds the modulus word by word from the lowest, carrying upwards: 0xFFFFFFFF + 1
             // gives 0 and carry 1. The sum is equal to crtP modulo N, yet the reader has to
             // refuse it. The last carry goes into the word above the modulus length.
             uint32_t carry = 0;
             for (int i = 0; i < kModulusWords; ++i) {
                 uint64_t sum = uint64_t{k.crtP[i]} + k.modulus[i] + carry;
                 k.crtP[i] = static_cast<uint32_t>(sum);
                 carry = static_cast<uint32_t>(sum >> 32);
             }
             k.crtP[kModulusWords] += carry;
         }},
        {"P and Q exchanged", [](SignatureKey& k) { std::swap(k.primeP, k.primeQ); }},
        {"P + 2", [](SignatureKey& k) { k.primeP[0] += 2; }},
    };
    for (const Case& c : cases) {
        // Each case starts from the intact key and is encrypted properly under the right pass
        // phrase, so what the reader has to notice is that the numbers do not fit together.
        SignatureKey damaged = good;
        c.damage(damaged);
        std::string p = writeKey(damaged, "p", scratchFolder() + "damaged.key");
        SignatureKey back{};
        EXPECT_EQ(readKey(p, "p", back), kKeyFileWrongPassPhrase) << c.what;
    }
}

TEST(PublicSignatureFile, FourteenLinesWithTrailingBlanksOnKeyLines) {
    SignatureKey key = randomKey(6);
    key.modulus[0] = 0xDEADBEEF;
    std::string path = scratchFolder() + "k.txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    // The lowest non-negative and the highest 32-bit time, which give the 1970 and 2038 dates
    // below.
    const int32_t validity[2] = {0, 0x7FFFFFFF};
    ASSERT_EQ(writePublicSignatureFile(f, key.modulus, validity), 0);
    std::fclose(f);
    std::string text = readFileText(path);
    std::vector<std::string> lines;
    size_t start = 0;
    // start ends up behind the last CR LF, so text left over without a line end makes the
    // comparison after the loop fail.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "Signature ID:");
    EXPECT_EQ(lines[1].size(), 32u);
    EXPECT_EQ(lines[2], "Valid from: Jan 01, 1970 00:00:00 GMT");
    EXPECT_EQ(lines[3], "        to: Jan 19, 2038 03:14:07 GMT");
    EXPECT_EQ(lines[4], "Public key:");
    EXPECT_EQ(lines[5].substr(0, 9), "DEADBEEF ");
    for (int i = 5; i < 13; ++i) {
        // Four words of 8 hex digits, each with a blank behind it, make 36 characters; eight such
        // lines hold the 32 words.
        EXPECT_EQ(lines[i].size(), 36u);
        EXPECT_EQ(lines[i].back(), ' ');
    }
    EXPECT_EQ(lines[13], "Validity Raw Data: 00000000 7FFFFFFF");
}
