/*
 * Compares fileDigest with references computed another way: md5Digest over the same bytes in
 * binary mode, and testtrailer::textModeDigest in text mode. Contents go through a scratch file,
 * since fileDigest takes a path. Many sizes sit around multiples of 2000, the piece after which
 * progress is reported. The abort test shares the global signAbortRequested with the digest code
 * and clears it when done. The last test covers unprotectedTextBytes, which works on memory alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crypto/md5.h"
#include "tests/support/scratch.h"
#include "tests/trailer/trailer_reader.h"
#include "trailer/file_digest.h"

namespace {

// Returns the 16 raw bytes as a string, so that digests can be compared with EXPECT_EQ; read, when
// given, receives fileDigest's return value.
std::string digestOf(const std::string& content, bool textMode, int64_t* read = nullptr) {
    std::string path = scratchFolder() + "f.bin";
    writeFileText(path, content);
    uint8_t digest[16];
    int64_t n = fileDigest(path, digest, textMode);
    if (read) *read = n;
    return std::string(reinterpret_cast<char*>(digest), 16);
}

std::string md5Of(const std::string& bytes) {
    uint8_t digest[16];
    md5Digest(bytes.data(), bytes.size(), digest);
    return std::string(reinterpret_cast<char*>(digest), 16);
}

// The i / 13 term shifts the sequence by one every 13 bytes (index 12 gives 84, index 13 gives
// 92), so the content does not simply repeat every 256 bytes and a skipped or repeated block would
// show.
std::string pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 13) & 0xFF);
    return s;
}

}  // namespace

TEST(FileDigest, BinaryAtPieceBoundaries) {
    // Empty, a single byte, both sides of one 2000-byte piece, an exact multiple, and 64 KiB with
    // one byte more.
    for (size_t size : {0, 1, 1999, 2000, 2001, 4000, 65536, 65537, 100000}) {
        std::string content = pattern(size);
        int64_t read = 0;
        EXPECT_EQ(digestOf(content, false, &read), md5Of(content)) << size;
        EXPECT_EQ(read, static_cast<int64_t>(size));
    }
}

TEST(FileDigest, TextModeFoldsWhiteSpace) {
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {"a  b\r\nc\r\n", "a b\nc", true},
        {"a\tb", "a \t b ", true},
        {"caf\xE9 x", "caf x", true},  // bytes above 0x7E fold like blanks
        {"", "   ", true},             // both a single blank
        {"ab", "a b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(digestOf(c.a, true) == digestOf(c.b, true), c.same) << c.a;
    }
    // The folded text ends in one blank whether or not the content does. That is why "a\tb"
    // matches "a \t b " above, and why empty content matches three blanks.
    EXPECT_EQ(digestOf("a  b\r\n", true), md5Of("a b "));
    // Text-like content with every kind of blank run, against a plain byte-by-byte fold.
    uint32_t x = 7;
    const char alphabet[] = "abcXYZ~!  \t\r\n\x7F\x80\xFF\x01\x20\x21";
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // The top 12 bits give sizes from 0 to 4095, so texts end before, between and after the
        // piece limits. The fixed seed makes every run use the same 300 texts.
        size_t size = (x = x * 1664525u + 1013904223u) >> 20;
        for (size_t i = 0; i < size; ++i) {
            x = x * 1664525u + 1013904223u;
            // Uses the high bits because the low bits of such a generator repeat after short
            // periods; the - 1 leaves out the literal's terminating zero.
            text += alphabet[(x >> 24) % (sizeof alphabet - 1)];
        }
        uint8_t reference[16];
        testtrailer::textModeDigest(text, reference);
        ASSERT_EQ(digestOf(text, true), std::string(reinterpret_cast<char*>(reference), 16))
            << round;
    }
    // Folding across the reader's internal buffer and the 2000-byte pieces.
    std::string big = pattern(200000);
    uint8_t expected[16];
    testtrailer::textModeDigest(big, expected);
    EXPECT_EQ(digestOf(big, true), std::string(reinterpret_cast<char*>(expected), 16));
}

TEST(FileDigest, ProgressAndAbort) {
    std::string path = scratchFolder() + "f.bin";
    writeFileText(path, std::string(5000, 'a'));
    uint8_t digest[16];
    for (bool textMode : {false, true}) {
        std::vector<int64_t> done;
        signAbortRequested = 1;  // left over from an earlier digest: cleared at the start
        int64_t n = fileDigest(path, digest, textMode, [&](int64_t d, int64_t total) {
            EXPECT_EQ(total, 5000);
            done.push_back(d);
        });
        EXPECT_EQ(n, 5000);
        // Text mode reports each time 2000 folded bytes are ready.
        const std::vector<int64_t> expected =
            textMode ? std::vector<int64_t>{2000, 4000} : std::vector<int64_t>{2000, 4000, 5000};
        // Binary mode also reports the last, partial piece of 1000 bytes. In text mode the rest
        // after 4000 does not fill a piece and brings no report.
        EXPECT_EQ(done, expected);
        // The abort has to be raised from inside the callback, because a flag set before the call
        // is cleared at the start.
        n = fileDigest(path, digest, textMode, [](int64_t, int64_t) { signAbortRequested = 1; });
        EXPECT_EQ(n, kDigestAborted);
        signAbortRequested = 0;
    }
    EXPECT_EQ(fileDigest(scratchFolder() + "missing", digest, false), kDigestCannotOpen);
}

TEST(FileDigest, PrefixTakenWhileCopyingGivesTheSameDigest) {
    // Text with blank runs that straddle the split points and the 2000-byte pieces.
    std::string content;
    // Each line has 0 to 6 blanks before its line end and so is 6 to 12 bytes long, which makes
    // the runs drift against the fixed piece size. The whole content is 8094 bytes.
    for (int i = 0; i < 900; ++i)
        content += "word" + std::string(static_cast<size_t>(i % 7), ' ') + "\r\n";
    std::string path = scratchFolder() + "f.txt";
    writeFileText(path, content);
    for (bool textMode : {false, true}) {
        uint8_t whole[16];
        ASSERT_EQ(fileDigest(path, whole, textMode), static_cast<int64_t>(content.size()));
        // The first line is "word\r\n", so 5 splits between \r and \n and 6 falls just after the
        // line end. 0 is an empty prefix, and the last split leaves nothing to read from the file.
        for (size_t split : {size_t{0}, size_t{5}, size_t{6}, size_t{1999}, size_t{2000},
                             size_t{4321}, content.size()}) {
            DigestPrefix prefix(textMode);
            prefix.add(reinterpret_cast<const uint8_t*>(content.data()), split);
            std::vector<int64_t> done;
            uint8_t digest[16];
            EXPECT_EQ(fileDigest(
                          path, digest, textMode, [&](int64_t d, int64_t) { done.push_back(d); },
                          &prefix),
                      static_cast<int64_t>(content.size()));
            EXPECT_EQ(std::string(reinterpret_cast<char*>(digest), 16),
                      std::string(reinterpret_cast<char*>(whole), 16))
                << textMode << " " << split;
            // Progress counts from the start of the file, prefix included, so each report must lie
            // beyond the split. With the split at the full size no report can satisfy this, so
            // there must be none.
            for (int64_t d : done) EXPECT_GT(d, static_cast<int64_t>(split));
        }
    }
}

// What text folding leaves unprotected besides blanks and line ends: controls, DEL and every byte
// above 0x7E, wherever they fall in the pieces counted.
TEST(FileDigest, CountOfTheBytesTextModeDoesNotProtect) {
    // The text with the nul byte is given its length, 14, because a plain literal would end at
    // that byte. In the last case 1F, 7F, 80, FF and 0B count, which makes 5; blank, tilde, tab
    // and the line ends do not.
    struct Case {
        std::string text;
        int64_t unprotected;
    } cases[] = {
        {"plain ASCII, blanks\tand line ends\r\n", 0},
        {"Zo\xC3\xAB M\xC3\xBC"
         "ller",
         4},
        {std::string("nul\0form\x0C"
                     "feed\x7F",
                     14),
         3},
        {"\x1F\x20\x7E\x7F\x80\xFF\x09\x0A\x0B\x0D", 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            unprotectedTextBytes(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()),
            c.unprotected)
            << c.text;
    }
    // Every byte value at every alignment, added in uneven pieces.
    std::vector<uint8_t> all;
    // A round adds 257 bytes, so each value moves on by one position within an 8-byte word from
    // round to round; nine rounds take it through all eight.
    for (int round = 0; round < 9; ++round) {
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
        all.push_back('x');
    }
    int64_t expected = 0;
    for (uint8_t b : all) {
        const bool kept = (b >= 0x20 && b <= 0x7E) || b == '\t' || b == '\r' || b == '\n';
        expected += kept ? 0 : 1;
    }
    int64_t counted = 0;
    // Piece sizes run 1, 6, 11 and so on up to 41, then wrap to 9, so the starts fall at changing
    // offsets. The counts of the pieces must add up to the count of the whole.
    for (size_t at = 0, piece = 1; at < all.size(); at += piece, piece = piece % 37 + 5) {
        counted += unprotectedTextBytes(all.data() + at, std::min(piece, all.size() - at));
    }
    EXPECT_EQ(counted, expected);
    // Long runs of nothing else: the counters of one word never overflow.
    const std::vector<uint8_t> high(5000, 0xE9);
    EXPECT_EQ(unprotectedTextBytes(high.data(), high.size()), 5000);
}
