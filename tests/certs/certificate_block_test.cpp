/*
 * Reads certificate blocks out of streams and writes one back. Most tests build text with blockOf
 * or blockOfSize, put it in a scratch file through streamOf, and call readCertificateBlock, which
 * goes on from the stream's current position, so repeated calls walk through the file. The tests
 * fix which lines count as markers, how line ends are normalised, how long a block may be and
 * which code each kind of ending gives.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "certs/certificate_block.h"
#include "tests/support/scratch.h"

namespace {

const std::string kStart = "-----Quorvane: Digital Certificate-----V.1.0";
const std::string kEnd = "-----End of Digital Certificate-----";

// A stream over the given bytes, read as the programs read certificate files.
FILE* streamOf(const std::string& bytes) {
    std::string path = scratchFolder() + "certificate.txt";
    writeFileText(path, bytes);
    // Binary mode keeps CR and LF as written, which the line-end cases depend on. The caller owns
    // the stream and must close it.
    return std::fopen(path.c_str(), "rb");
}

// The end line follows the body directly, so a body that isn't empty must bring its own final line
// end.
std::string blockOf(const std::string& body) { return kStart + "\r\n" + body + kEnd + "\r\n"; }

// A block of exactly size characters once read.
std::string blockOfSize(size_t size) {
    std::string head = kStart + "\r\n", tail = kEnd + "\r\n";
    // Start and end line take 84 characters with their line ends, so size must be at least 86:
    // below that the unsigned subtractions here or in the last line wrap around.
    size_t rest = size - head.size() - tail.size();
    std::string body;
    // Lines stay well under 499 characters, as the reader would split longer ones and add line
    // ends, changing the size. For 9999, rest starts at 9915; 24 full lines leave 315, which
    // becomes 313 letters and CR LF. Stopping at 402 leaves at least 3, so the last line is never
    // without a letter when the loop has run.
    while (rest > 402) {
        body += std::string(398, 'x') + "\r\n";
        rest -= 400;
    }
    body += std::string(rest - 2, 'y') + "\r\n";
    return head + body + tail;
}

}  // namespace

TEST(CertificateBlock, FindsBlocksBetweenMailHeadersAndHtml) {
    std::string first = blockOf("Issued by: A\r\n");
    std::string second = blockOf("Issued by: B\r\n");
    FILE* f = streamOf(
        "From: notary@brantoval.example\r\nSubject: your certificate\r\n\r\n<html><pre>\r\n" +
        first + "</pre>\r\n-- \r\nregards\r\n" + second + "trailing words");
    ASSERT_NE(f, nullptr);
    std::string block;
    EXPECT_EQ(readCertificateBlock(f, block), kBlockRead);
    EXPECT_EQ(block, first);
    EXPECT_EQ(readCertificateBlock(f, block), kBlockRead);
    EXPECT_EQ(block, second);
    // The words after the second block hold no start line, so the stream ends without an error.
    EXPECT_EQ(readCertificateBlock(f, block), kBlockNoMore);
    std::fclose(f);
}

TEST(CertificateBlock, LineEndsBecomeCrLf) {
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    } cases[] = {
        {"lone LF", kStart + "\nIssued by: A\n" + kEnd + "\n", blockOf("Issued by: A\r\n")},
        {"last line without LF", kStart + "\r\nIssued by: A\r\n" + kEnd,
         blockOf("Issued by: A\r\n")},
        // A long line comes back in parts of 499 characters, each treated as a line.
        {"line over 499", kStart + "\r\n" + std::string(600, 'z') + "\r\n" + kEnd + "\r\n",
         blockOf(std::string(499, 'z') + "\r\n" + std::string(101, 'z') + "\r\n")},
    };
    for (const Case& c : cases) {
        FILE* f = streamOf(c.input);
        ASSERT_NE(f, nullptr);
        std::string block;
        EXPECT_EQ(readCertificateBlock(f, block), kBlockRead) << c.what;
        EXPECT_EQ(block, c.expected) << c.what;
        std::fclose(f);
    }
}

// A start line counts only at the beginning of a line: behind "> " it is passed over, and the
// result is the same as for an empty file. Once a block has begun, a missing end line is reported
// as cut off instead. The last two rows sit on either side of the length limit.
TEST(CertificateBlock, Failures) {
    struct Case {
        const char* what;
        std::string input;
        int expected;
    } cases[] = {
        {"marker inside a line", "> " + kStart + "\r\nIssued by: A\r\n" + kEnd + "\r\n",
         kBlockNoMore},
        {"empty file", "", kBlockNoMore},
        {"no end line", kStart + "\r\nIssued by: A\r\n", kBlockCutOff},
        {"9,999 characters", blockOfSize(9999), kBlockRead},
        {"10,000 characters", blockOfSize(10000), kBlockTooLong},
    };
    for (const Case& c : cases) {
        FILE* f = streamOf(c.input);
        ASSERT_NE(f, nullptr);
        std::string block;
        EXPECT_EQ(readCertificateBlock(f, block), c.expected) << c.what;
        if (c.expected == kBlockRead) {
            // The one readable row is the block built with 9999 characters, line ends included, so
            // nothing may be lost or added.
            EXPECT_EQ(block.size(), 9999u);
        }
        std::fclose(f);
    }
}

#ifndef _WIN32
TEST(CertificateBlock, ReadErrorBeforeAStartLine) {
    // Reading a folder fails on this platform, which stands in for a failing medium.
    FILE* f = std::fopen(scratchFolder().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string block;
    // Must differ from kBlockNoMore, or a caller would take a failing read for a file without
    // certificates.
    EXPECT_EQ(readCertificateBlock(f, block), kBlockReadError);
    std::fclose(f);
}
#endif

TEST(CertificateBlock, WritesTheTextAsItStands) {
    std::string path = scratchFolder() + "out.cer";
    std::string text = blockOf("Issued by: A\r\n");
    // Binary mode, so that the CR LF pairs in the text reach the file unchanged on each platform.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(writeCertificateBlock(f, text), 0);
    std::fclose(f);
    EXPECT_EQ(readFileText(path), text);

    f = std::fopen(path.c_str(), "rb");  // a stream that cannot be written
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(writeCertificateBlock(f, text), -20);
    std::fclose(f);
}
