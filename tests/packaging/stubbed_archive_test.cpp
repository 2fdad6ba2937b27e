/*
 * Checks the file that BuildStubbedArchive puts together from an enciphered stub, a flags byte, a
 * list of texts and an archive. The tests store a stub the way the build does, using pattern for
 * its bytes and enciphered for its whole blocks, and expect the plain stub at the front of the
 * output. Behind it come the flags, one length byte for each text, the texts without separators,
 * and the archive unchanged. Inputs that break a limit or cannot be read must give false.
 */
#include "packaging/stubbed_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/des.h"
#include "packaging/stub_key.h"
#include "platform/files.h"
#include "tests/support/scratch.h"

namespace {

// A linear congruential generator: the same seed gives the same bytes on each run, and bits 16 to
// 23 are taken because the low bits of such a generator repeat after short periods.
std::vector<uint8_t> pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return bytes;
}

// The stub as the build stores it: whole blocks enciphered, the tail in the clear.
std::vector<uint8_t> enciphered(std::vector<uint8_t> plain) {
    // The block count rounds down: 40003 bytes give 5000 blocks and a clear tail of 3, while 5
    // bytes give no block at all and stay as they are.
    desCbcEncrypt(builtInStubKey(), plain.data(), plain.size() / 8);
    return plain;
}

TEST(BuildStubbedArchiveTest, LayoutOfStubOptionsAndArchive) {
    struct Case {
        size_t stubLength;
        std::vector<std::string> texts;
        uint8_t flags;
    };
    const Case cases[] = {
        {40000, {"\\unzipped\\", "", "Welcome!!!", std::string(32, 'K'), "Ann"}, 1},
        {40003, {"\\unzipped\\", "run.exe", "", std::string(32, 'K'), std::string(255, 'n')}, 3},
        {5, {"c:\\windows\\temp\\", "setup.exe", "", std::string(32, 'K'), "B", "_isdel.exe"}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stubLength);
        std::string dir = scratchFolder();
        std::vector<uint8_t> plain = pattern(c.stubLength, static_cast<uint32_t>(c.stubLength));
        std::vector<uint8_t> zip = pattern(3000, 7);
        ASSERT_TRUE(writeFileBytes(dir + "stub.bin", enciphered(plain)));
        ASSERT_TRUE(writeFileBytes(dir + "a.zip", zip));
        ASSERT_TRUE(BuildStubbedArchive(dir + "stub.bin", c.flags, static_cast<int>(c.texts.size()),
                                        c.texts.data(), dir + "a.zip", dir + "out.exe"));

        std::vector<uint8_t> out = readFileBytes(dir + "out.exe");
        // The index walks through the output part by part. In the first case the texts have 10, 0,
        // 10, 32 and 3 bytes, so the archive starts at 40000 + 1 + 5 + 55 = 40061.
        size_t at = c.stubLength;
        ASSERT_GT(out.size(), at);
        // The tail of a stub whose length is no multiple of 8 comes out as stored.
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + at), plain);
        EXPECT_EQ(out[at++], c.flags);
        size_t total = 0;
        for (const std::string& t : c.texts) {
            EXPECT_EQ(out[at++], t.size());
            total += t.size();
        }
        std::string texts(out.begin() + at, out.begin() + at + total);
        std::string joined;
        for (const std::string& t : c.texts) joined += t;
        EXPECT_EQ(texts, joined);
        // All length bytes come before the first text, so at this point the index has passed the
        // stub, the flags and one byte for each text.
        EXPECT_EQ(at, c.stubLength + 1 + c.texts.size());
        at += total;
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + at, out.end()), zip);
    }
}

TEST(BuildStubbedArchiveTest, OnlyTheFirst65536StubBytesCount) {
    std::string dir = scratchFolder();
    std::vector<uint8_t> plain = pattern(70000, 3);
    ASSERT_TRUE(writeFileBytes(dir + "stub.bin", enciphered(plain)));
    ASSERT_TRUE(writeFileBytes(dir + "a.zip", {'P', 'K'}));
    std::string text = "x";
    ASSERT_TRUE(BuildStubbedArchive(dir + "stub.bin", 1, 1, &text, dir + "a.zip", dir + "o.exe"));
    std::vector<uint8_t> out = readFileBytes(dir + "o.exe");
    // 65536 stub bytes, then flags and one length byte, the text "x" and the two archive bytes
    // make 65541. In CBC a block is deciphered from itself and the block before it, so cutting off
    // the end leaves the kept bytes correct.
    ASSERT_EQ(out.size(), kMaxStubBytes + 2 + 1 + 2);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + kMaxStubBytes, plain.begin()));
}

TEST(BuildStubbedArchiveTest, FailuresLeaveNoOutput) {
    struct Case {
        const char* what;
        bool stub, zip;
        size_t textLength;
        bool outputFolderExists;
    };
    // Each row breaks exactly one condition, so a failure can be put down to that condition alone.
    const Case cases[] = {
        {"stub missing", false, true, 10, true},
        {"zip missing", true, false, 10, true},
        {"text of 256 bytes", true, true, 256, true},
        {"output cannot be written", true, true, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratchFolder();
        if (c.stub) {
            // The stub is not enciphered here, since these cases look only at the result and at
            // whether a file exists.
            ASSERT_TRUE(writeFileBytes(dir + "stub.bin", pattern(100, 1)));
        }
        if (c.zip) {
            ASSERT_TRUE(writeFileBytes(dir + "a.zip", pattern(100, 2)));
        }
        std::string text(c.textLength, 't');
        std::string out = c.outputFolderExists ? dir + "o.exe" : dir + "none" + "/" + "o.exe";
        EXPECT_FALSE(BuildStubbedArchive(dir + "stub.bin", 1, 1, &text, dir + "a.zip", out));
        EXPECT_FALSE(platform::fileExists(out));
    }
    // 255 bytes still fit their length byte; an empty stub is an incomplete installation.
    std::string dir = scratchFolder();
    ASSERT_TRUE(writeFileBytes(dir + "stub.bin", pattern(100, 1)));
    ASSERT_TRUE(writeFileBytes(dir + "empty.bin", {}));
    ASSERT_TRUE(writeFileBytes(dir + "a.zip", pattern(100, 2)));
    std::string text(255, 't');
    EXPECT_TRUE(BuildStubbedArchive(dir + "stub.bin", 1, 1, &text, dir + "a.zip", dir + "o.exe"));
    EXPECT_FALSE(BuildStubbedArchive(dir + "empty.bin", 1, 1, &text, dir + "a.zip", dir + "e.exe"));
}

}  // namespace
