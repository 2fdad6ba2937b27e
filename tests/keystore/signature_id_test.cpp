/*
 * Checks the printed form of a signature ID and what it depends on. idOf wraps the call that fills
 * a character buffer; one test feeds it random input and checks each position, the other changes
 * one input at a time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "keystore/signature_id.h"

namespace {
std::string idOf(const uint32_t* modulus, int32_t from, int32_t to) {
    const int32_t validity[2] = {from, to};
    // 32 characters and the closing NUL.
    char id[33];
    signatureIdOf(modulus, validity, id);
    return id;
}
}  // namespace

TEST(SignatureId, ShapeAndAlphabet) {
    // The fixed seed makes each run see the same 500 inputs.
    std::mt19937 rng(3);
    const std::string alphabet = "0123456789ABCDEFGHJKLMNPQRSTUXYZ";
    // Entries 0 to 7 and 24 to 31 of the alphabet: the five-bit values whose top two bits are
    // equal. They are required at the end of both halves, positions 14 and 31.
    const std::string lastSymbols = "01234567QRSTUXYZ";
    bool highBitSeen = false;
    for (int n = 0; n < 500; ++n) {
        uint32_t modulus[32];
        for (uint32_t& w : modulus) w = rng();
        std::string id = idOf(modulus, static_cast<int32_t>(rng()), static_cast<int32_t>(rng()));
        ASSERT_EQ(id.size(), 32u);
        for (size_t i = 0; i < id.size(); ++i) {
            bool dash = i == 4 || i == 9 || i == 15 || i == 16 || i == 21 || i == 26;
            if (dash) {
                ASSERT_EQ(id[i], '-') << id;
            } else {
                ASSERT_NE(alphabet.find(id[i]), std::string::npos) << id;
            }
        }
        ASSERT_NE(lastSymbols.find(id[14]), std::string::npos) << id;
        ASSERT_NE(lastSymbols.find(id[31]), std::string::npos) << id;
        // Makes sure the upper eight of these symbols, Q to Z, really turn up.
        highBitSeen = highBitSeen || id[14] >= 'Q';
    }
    EXPECT_TRUE(highBitSeen);
}

TEST(SignatureId, DependsOnModulusAndBothValidityTimes) {
    uint32_t modulus[32] = {};
    modulus[31] = 0x80000000;
    std::string base = idOf(modulus, 100, 200);
    EXPECT_EQ(base, idOf(modulus, 100, 200));
    EXPECT_NE(base, idOf(modulus, 100, 201));
    EXPECT_NE(base, idOf(modulus, 101, 200));
    modulus[0] = 1;
    EXPECT_NE(base, idOf(modulus, 100, 200));
}
