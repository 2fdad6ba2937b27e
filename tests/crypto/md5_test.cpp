/*
 * Checks the one-call MD5 digest against stored vectors, then uses it as the reference for the
 * incremental path. That path runs md5Init, then md5Update as often as needed, then md5Final, and
 * its result may not depend on how the input is cut up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "crypto/md5.h"
#include "tests/support/hex.h"
#include "tests/support/vectors.h"

TEST(Md5, Rfc1321Suite) {
    for (const VectorBlock& v : readVectorFile("md5.vec")) {
        const std::string& in = v.at("In");
        uint8_t digest[16];
        md5Digest(in.data(), in.size(), digest);
        EXPECT_EQ(toHex(digest, 16), v.at("Digest")) << "input \"" << in << "\"";
    }
}

TEST(Md5, SplitAtEveryOffsetMatchesOneCall) {
    // 300 bytes make four full 64-byte blocks plus 44, so splits fall both on and inside blocks,
    // with an empty update at either end.
    std::vector<uint8_t> data(300);
    std::mt19937 rng(7);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    uint8_t whole[16];
    md5Digest(data.data(), data.size(), whole);
    for (size_t split = 0; split <= data.size(); ++split) {
        Md5Context c;
        md5Init(&c);
        md5Update(&c, data.data(), split);
        md5Update(&c, data.data() + split, data.size() - split);
        uint8_t parts[16];
        md5Final(parts, &c);
        ASSERT_EQ(0, std::memcmp(whole, parts, 16)) << "split at " << split;
    }
    Md5Context c;
    md5Init(&c);
    for (uint8_t b : data) md5Update(&c, &b, 1);
    uint8_t bytewise[16];
    md5Final(bytewise, &c);
    EXPECT_EQ(0, std::memcmp(whole, bytewise, 16));
}

TEST(Md5, FinalWipesTheContext) {
    Md5Context c;
    md5Init(&c);
    md5Update(&c, "abc", 3);
    uint8_t digest[16];
    md5Final(digest, &c);
    Md5Context zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(0, std::memcmp(&c, &zero, sizeof c));
}
