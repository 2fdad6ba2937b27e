/*
 * Damages correctly signed files in many ways and checks that verification refuses each with the
 * expected status and, in most cases, the exact reason. Each test signs a small file in memory,
 * then cuts it, swaps a piece of its trailer or rebuilds the trailer's number rows. The helpers do
 * the rebuilding and swapping; they depend on the fixed column layout of the SigBlock row and on
 * the trailer standing at the end of the file. The last test works with real paths in a scratch
 * folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/verify/signed_files.h"

using namespace testverify;
using testcerts::testKey;

namespace {

std::string hex8(uint32_t v) {
    char text[16];
    // Eight digits with leading zeros, the width of every word in the trailer: 255 gives 000000FF.
    // The cast matches %lX whatever type uint32_t is.
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(v));
    return text;
}

// The signed file with rows 10 to 13 written anew from the given words.
std::string withTail(const std::string& file, const uint32_t signature[32],
                     const uint32_t modulus[32], int words = 32) {
    // The 33 characters kept are the marker, its two counts, the eight-digit byte count and the
    // space after it; the line break is added anew.
    std::string out = file.substr(0, file.rfind("==SigBlock==") + 33);
    out += "\r\n";
    for (const uint32_t* w : {signature, modulus}) {
        // Eight words fill a row, so 32 words make four. With 31 the last row stays open and the
        // next word runs on in it.
        for (int i = 0; i < words; ++i) out += hex8(w[i]) + (i % 8 == 7 ? " \r\n" : " ");
    }
    return out + hex8(946684800) + " " + hex8(1893456000) + "\r\n-->\r\n";
}

std::string replaceOnce(std::string s, const std::string& from, const std::string& to) {
    // Searched from the end, because the same text may also occur in the signed content. Without a
    // match the text comes back unchanged, so a damage case would still verify and fail its check.
    const size_t at = s.rfind(from);
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

}  // namespace

TEST(DamagedTrailer, CutAtEveryByteNeverVerifies) {
    SignedFile f;
    f.content = "content\r\n";
    f.certificate = certificate(testKey(0), testKey(1), 7);
    f.flags = TRAILER_NOTARIZED;
    f.variant = TrailerVariant::Windowed;
    const std::string good = sign(f);
    const size_t trailer = f.content.size();
    // Covers each proper prefix, from the empty file to one byte short. The whole file is checked
    // after the loop, to show that the cuts alone cause the refusals.
    for (size_t n = 0; n < good.size(); ++n) {
        VerifyReport r = verifyBytes(good.substr(0, n));
        ASSERT_NE(r.status, VerifyStatus::Valid) << n;
        // Once the comment's first row is there, the file counts as signed but damaged.
        const VerifyStatus expected =
            n < trailer + 14 ? VerifyStatus::Unsigned : VerifyStatus::Invalid;
        ASSERT_EQ(r.status, expected) << n << ": " << r.reason;
        ASSERT_FALSE(r.reason.empty());
    }
    EXPECT_EQ(verifyBytes(good).status, VerifyStatus::Valid);
}

TEST(DamagedTrailer, KeyValuesThatCannotBeUsedAreRejected) {
    SignedFile f;
    f.content = "content\r\n";
    const std::string good = sign(f);
    VerifyReport parsed = verifyBytes(good);
    ASSERT_EQ(parsed.status, VerifyStatus::Valid);
    // These point into parsed, which therefore has to outlive the cases built from them.
    const uint32_t* sig = parsed.layout.signature;
    const uint32_t* mod = parsed.layout.modulus;
    uint32_t even[32], zero[32] = {}, shortTop[32], big[32];
    std::copy(mod, mod + 32, even);
    // Word 0 is the least significant, so clearing its lowest bit makes the modulus even and
    // changes nothing else.
    even[0] &= ~1u;
    std::copy(mod, mod + 32, shortTop);
    // Word 31 is the most significant. Without its top bit the number has at most 31 * 32 + 31 =
    // 1023 bits, one too few.
    shortTop[31] = 0x7FFFFFFF;
    // The modulus itself serves as the signature, the smallest value that must be refused, since a
    // signature has to be strictly below it.
    std::copy(mod, mod + 32, big);
    const std::string modulusReason = "the trailer's modulus is not an odd 1024-bit number";
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"even modulus", withTail(good, sig, even), modulusReason},
        {"zero modulus", withTail(good, sig, zero), modulusReason},
        {"modulus below 2^1023", withTail(good, sig, shortTop), modulusReason},
        {"signature equal to the modulus", withTail(good, big, mod),
         "the signature value is not below the modulus"},
        {"31 words each", withTail(good, sig, mod, 31), "the SigBlock row is unreadable"},
        {"a word of nine digits", replaceOnce(good, "\r\n-->", "0\r\n-->"),
         "the validity row of the trailer is unreadable"},
    };
    for (const Case& c : cases) {
        VerifyReport r = verifyBytes(c.bytes);
        EXPECT_EQ(r.status, VerifyStatus::Invalid) << c.what;
        // The reason is compared too, so a case cannot pass by being refused at some other check.
        EXPECT_EQ(r.reason, c.reason) << c.what;
    }
}

TEST(DamagedTrailer, CountsOutsideTheFileAndLongRows) {
    SignedFile f;
    f.content = "content\r\n";
    // The certificate gives the trailer a CertBlock row, which the byte count must lead back to.
    f.certificate = signerBlock("Alice", "Town");
    const std::string good = sign(f);
    const size_t sigRow = good.rfind("==SigBlock==");
    // The count is eight hex digits at column 24 of the SigBlock row.
    const std::string count = good.substr(sigRow + 24, 8);
    // A is a valid hex digit, so as a signature word this is wrong only in its length.
    const std::string longWord(100000, 'A');
    // The three counts fail at different checks: FFFFFFFF is too large in itself, 000FFFFF is
    // 1,048,575 bytes and reaches back before the start of this small file, and zero stays inside
    // the file but does not lead to the CertBlock row. The long word replaces columns 35 to 42,
    // the first signature word after the row's line break.
    struct Case {
        const char* what;
        std::string bytes;
        VerifyStatus status;
        std::string reason;
    } cases[] = {
        {"count FFFFFFFF", replaceOnce(good, " " + count + " ", " FFFFFFFF "),
         VerifyStatus::Invalid, "the byte count of the SigBlock row is too large"},
        {"count past the start", replaceOnce(good, " " + count + " ", " 000FFFFF "),
         VerifyStatus::Invalid, "the byte count of the SigBlock row points outside the file"},
        {"count zero", replaceOnce(good, " " + count + " ", " 00000000 "), VerifyStatus::Invalid,
         "the CertBlock row is not where the byte count of the SigBlock row puts it"},
        {"a signature word of 100,000 characters",
         good.substr(0, sigRow + 35) + longWord + good.substr(sigRow + 43), VerifyStatus::Invalid,
         "the signature rows of the trailer are unreadable"},
        {"a file name of 100,000 characters", replaceOnce(good, "report.txt", longWord),
         VerifyStatus::Invalid, "the file-name row of the trailer is unreadable"},
        {"SigBlock counts not 0100", replaceOnce(good, "0100 0100", "0100 0200"),
         VerifyStatus::Invalid, "the SigBlock row does not read 0100 0100"},
        {"0 bytes", "", VerifyStatus::Unsigned, "no signature trailer"},
        {"an HTML comment at the end", "<html><!-- x --></html>\r\n<!-- -->\r\n",
         VerifyStatus::Unsigned, "no signature trailer"},
    };
    for (const Case& c : cases) {
        VerifyReport r = verifyBytes(c.bytes);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
    }
}

TEST(DamagedTrailer, FilesThatCannotBeRead) {
    const std::string folder = scratchFolder();
    EXPECT_EQ(verifySignedFile(folder + "missing.bin", kNow).status, VerifyStatus::ReadError);
    // The scratch folder's path ends in a separator, which is cut off so that the path names the
    // folder itself.
    VerifyReport r = verifySignedFile(folder.substr(0, folder.size() - 1), kNow);
    EXPECT_EQ(r.status, VerifyStatus::ReadError);
    EXPECT_EQ(r.reason, "a folder, not a file");
    writeFileText(folder + "empty.bin", "");
    // An empty file can be read, so it counts as unsigned and not as a read error.
    EXPECT_EQ(verifySignedFile(folder + "empty.bin", kNow).status, VerifyStatus::Unsigned);
}
