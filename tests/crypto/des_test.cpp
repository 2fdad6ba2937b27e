/*
 * Checks the DES block functions and the in-place CBC functions built on them. Known answers come
 * first, from a vector file and a standard CBC example; after them come properties that hold for
 * DES whatever the data: decryption undoes encryption, damage stays within two blocks, and parity
 * bits have no effect. The CBC calls take a count of 8-byte blocks, not bytes, and start from a
 * zero initial value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "crypto/des.h"
#include "tests/support/hex.h"
#include "tests/support/vectors.h"

TEST(Des, PublishedSingleBlockVectors) {
    for (const VectorBlock& v : readVectorFile("des.vec")) {
        std::vector<uint8_t> key = fromHex(v.at("Key"));
        std::vector<uint8_t> plain = fromHex(v.at("Plain"));
        std::vector<uint8_t> cipher = fromHex(v.at("Cipher"));
        uint8_t out[8];
        desEncryptBlock(key.data(), plain.data(), out);
        EXPECT_EQ(toHex(out, 8), toHex(cipher.data(), 8)) << "key " << v.at("Key");
        desDecryptBlock(key.data(), cipher.data(), out);
        EXPECT_EQ(toHex(out, 8), toHex(plain.data(), 8)) << "key " << v.at("Key");
        // One block of CBC with the zero initial value is the plain block cipher.
        std::vector<uint8_t> buffer = plain;
        desCbcEncrypt(key.data(), buffer.data(), 1);
        EXPECT_EQ(buffer, cipher);
    }
}

// The CBC example of the DES modes of operation standard (initial value 1234567890ABCDEF),
// reached with our zero initial value by folding the initial value into the first block.
TEST(Des, CbcModesOfOperationExample) {
    std::vector<uint8_t> key = fromHex("0123456789abcdef");
    std::vector<uint8_t> iv = fromHex("1234567890abcdef");
    // The text is exactly 24 characters, three whole blocks, so no padding is involved.
    std::string text = "Now is the time for all ";
    std::vector<uint8_t> buffer(text.begin(), text.end());
    for (int i = 0; i < 8; ++i) buffer[i] ^= iv[i];
    desCbcEncrypt(key.data(), buffer.data(), 3);
    EXPECT_EQ(toHex(buffer.data(), 24), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
}

TEST(Des, DecryptUndoesEncryptForAnyBlockCount) {
    std::mt19937 rng(11);
    // Zero blocks is included: the buffer is then empty and its data() may be null, so neither
    // function may touch it. The fixed seed repeats the same keys and data in each run.
    for (size_t blocks = 0; blocks <= 70; ++blocks) {
        uint8_t key[8];
        for (uint8_t& b : key) b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> original(blocks * 8);
        for (uint8_t& b : original) b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> buffer = original;
        desCbcEncrypt(key, buffer.data(), blocks);
        if (blocks > 0) {
            EXPECT_NE(buffer, original);
        }
        desCbcDecrypt(key, buffer.data(), blocks);
        ASSERT_EQ(buffer, original) << blocks << " blocks";
    }
}

TEST(Des, DamagedCipherByteSpoilsItsBlockAndTheNextOnly) {
    uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> original(8 * 5);
    for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> buffer = original;
    desCbcEncrypt(key, buffer.data(), 5);
    // This is byte 19, in block 2. CBC decryption XORs each decrypted block with the preceding
    // cipher block, so block 2 is garbled and block 3 gets this bit flipped at the same offset.
    buffer[8 * 2 + 3] ^= 0x40;
    desCbcDecrypt(key, buffer.data(), 5);
    for (size_t block = 0; block < 5; ++block) {
        bool same = std::memcmp(buffer.data() + 8 * block, original.data() + 8 * block, 8) == 0;
        EXPECT_EQ(same, block != 2 && block != 3) << "block " << block;
    }
    // In the following block exactly the flipped bit differs.
    EXPECT_EQ(buffer[8 * 3 + 3] ^ original[8 * 3 + 3], 0x40);
}

TEST(Des, ParityBitsDoNotEnterTheKey) {
    uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    uint8_t flipped[8];
    std::memcpy(flipped, key, 8);
    // The lowest bit of each key byte is DES's parity bit; the cipher uses the other 56.
    for (uint8_t& b : flipped) b ^= 1;
    // Fifteen characters and the terminating zero fill the two blocks exactly.
    uint8_t a[16] = "parity tests ok";
    uint8_t b[16];
    std::memcpy(b, a, 16);
    desCbcEncrypt(key, a, 2);
    desCbcEncrypt(flipped, b, 2);
    EXPECT_EQ(0, std::memcmp(a, b, 16));
}
