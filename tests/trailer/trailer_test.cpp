/*
 * Checks what appendSignatureTrailer adds to a file, and what it leaves behind when it stops
 * early. The tests write a small file into a scratch folder, sign it with a fixed key, and read it
 * back as bytes or through testtrailer. There parseTrailer has to run before checkTrailer, because
 * it fills the ReadTrailer with the letters, offsets and key words that the check works from.
 * Failure cases look at both the result code and the rows already in the file. The abort flag is
 * shared with the signer, so the test that raises it also lowers it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/certs/test_keys.h"
#include "tests/support/scratch.h"
#include "tests/trailer/trailer_reader.h"
#include "trailer/trailer.h"

using testcerts::testKey;

namespace {

constexpr uint32_t kTimeStamp = 1700000000;
constexpr uint32_t kSerial = 42;

// Gives the low 32 bits as eight upper-case digits and masks off the rest, so a 64-bit time is
// written as hex8(t) followed by hex8(t >> 32). For 0x123456789 these are "23456789" and
// "00000001".
std::string hex8(uint64_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(v & 0xFFFFFFFFu));
    return text;
}

// Lays 32 words out as four rows of eight. A blank follows the last word of a row too, before its
// line end.
std::string wordRows(const uint32_t words[32]) {
    std::string rows;
    for (int i = 0; i < 32; ++i) rows.append(hex8(words[i])).append(i % 8 == 7 ? " \r\n" : " ");
    return rows;
}

// What one signFile call left behind. The file is read back whatever the result was, so tests look
// at result before they trust after.
struct Signed {
    std::string before;  // the file as it was
    std::string after;
    std::string path;
    int result = 0;
};

// An empty certificate writes no certificate file and passes an empty path, which is how the
// signer is told that there is none.
Signed signFile(const std::string& content, const std::string& certificate, uint32_t flags,
                TrailerVariant variant) {
    Signed s;
    std::string folder = scratchFolder();
    s.path = folder + "page.htm";
    s.before = content;
    writeFileText(s.path, content);
    std::string certPath;
    if (!certificate.empty()) {
        certPath = folder + "cert.cel";
        writeFileText(certPath, certificate);
    }
    s.result =
        appendSignatureTrailer(testKey(0), s.path, certPath, kTimeStamp, kSerial, flags, variant);
    s.after = readFileText(s.path);
    return s;
}

}  // namespace

// Compares the trailer in two parts: the rows up to the counts, which are known in advance, and
// the rest, which needs the signature words read from the file first.
TEST(Trailer, LayoutByteForByte) {
    // The counts row gives the certificate's size in hexadecimal: 300 is 12C. The windowed form
    // also counts the 12 bytes of "==SC:xxxxx" and its line end, so it has 138 (312) with the
    // certificate and C without.
    const std::string certificate(300, 'c');
    struct Case {
        TrailerVariant variant;
        bool withCertificate;
        std::string countsRow;
        std::string between;
    } cases[] = {
        {TrailerVariant::Windowed, false, "0100 0100 0000000C ", "==SC:xxxxx\r\n"},
        {TrailerVariant::Console, false, "0100 0100 00000000 ", ""},
        {TrailerVariant::Windowed, true, "0100 0100 00000138 ", certificate + "==SC:xxxxx\r\n"},
        {TrailerVariant::Console, true, "0100 0100 0000012C ", certificate},
    };
    for (const Case& c : cases) {
        std::string folder = scratchFolder();
        std::string path = folder + "page.htm";
        writeFileText(path, "<html>x</html>");
        platform::FileTimes times;
        ASSERT_TRUE(platform::getFileTimes(path, times));
        times.lastAccess = platform::fileTimeFromUnix(1600000000);
        // The added part keeps this time off a whole second, so a trailer that rounded it would
        // not match.
        times.lastWrite = platform::fileTimeFromUnix(1600000100) + 1234567;
        ASSERT_TRUE(platform::setFileTimes(path, times));
        // Read back because a file system may keep a coarser time than the one set; the expected
        // row is built from what was kept.
        ASSERT_TRUE(platform::getFileTimes(path, times));
        uint32_t attributes = 0;
        ASSERT_TRUE(platform::getFileAttributes(path, attributes));
        std::string certPath;
        if (c.withCertificate) {
            certPath = folder + "cert.cel";
            writeFileText(certPath, certificate);
        }
        ASSERT_EQ(
            appendSignatureTrailer(testKey(0), path, certPath, kTimeStamp, kSerial, 0, c.variant),
            kTrailerWritten);

        std::string expected = "<html>x</html>\r\n<!-- FNAT==* page.htm\r\n" + hex8(attributes);
        // These times were taken before signing, so the trailer must hold the times the file had
        // before the append changed it. For each, the low word comes before the high word.
        for (uint64_t t : {times.creation, times.lastAccess, times.lastWrite}) {
            expected.append(" ").append(hex8(t)).append(" ").append(hex8(t >> 32));
        }
        expected += std::string("\r\n==CertBlock==") + (c.withCertificate ? "U" : "N") + "\r\n";
        expected += c.between + "==SigBlock==B " + c.countsRow;
        std::string file = readFileText(path);
        ASSERT_EQ(file.substr(0, expected.size()), expected);

        testtrailer::ReadTrailer t;
        ASSERT_EQ(testtrailer::parseTrailer(file, t), "");
        ASSERT_EQ(testtrailer::checkTrailer(file, t), "");
        EXPECT_EQ(t.timeStamp, kTimeStamp);
        EXPECT_EQ(t.serialNumber, kSerial);
        const SignatureKey& key = testKey(0);
        // The signature words come from the trailer itself, so this part tests their layout;
        // checkTrailer has already tested their value. Modulus and validity come from the key. The
        // leading line end closes the SigBlock row.
        std::string tail = "\r\n" + wordRows(t.signature) + wordRows(key.modulus) +
                           hex8(static_cast<uint32_t>(key.validFrom)) + " " +
                           hex8(static_cast<uint32_t>(key.validTo)) + "\r\n-->\r\n";
        // Compares up to the end of the file, so nothing may follow the line end after "-->".
        EXPECT_EQ(file.substr(expected.size()), tail);
    }
}

// The CertBlock letter is N without a certificate, U with one, and C with one plus
// TRAILER_NOTARIZED. The SigBlock letter is B by default, X for TRAILER_EXECUTABLE and T for
// TRAILER_TEXT, with T winning when both flags are set.
TEST(Trailer, FlagsChooseTheLetters) {
    struct Case {
        uint32_t flags;
        bool withCertificate;
        char certBlock;
        char sigBlock;
    } cases[] = {
        {0, false, 'N', 'B'},
        {TRAILER_NOTARIZED, false, 'N', 'B'},  // no certificate file: nothing to mark notarized
        {0, true, 'U', 'B'},
        {TRAILER_NOTARIZED, true, 'C', 'B'},
        {TRAILER_TEXT, true, 'U', 'T'},
        {TRAILER_TEXT | TRAILER_EXECUTABLE, false, 'N', 'T'},
        {TRAILER_EXECUTABLE | TRAILER_NOTARIZED, true, 'C', 'X'},
    };
    for (const Case& c : cases) {
        Signed s = signFile("text\r\n", c.withCertificate ? "cert\r\n" : "", c.flags,
                            TrailerVariant::Windowed);
        ASSERT_EQ(s.result, kTrailerWritten);
        testtrailer::ReadTrailer t;
        ASSERT_EQ(testtrailer::parseTrailer(s.after, t), "");
        EXPECT_EQ(t.certBlock, c.certBlock) << c.flags;
        EXPECT_EQ(t.sigBlock, c.sigBlock) << c.flags;
        // checkTrailer picks its digest by the SigBlock letter, so a letter that does not fit the
        // way the file was digested fails here.
        EXPECT_EQ(testtrailer::checkTrailer(s.after, t), "") << c.flags;
    }
}

TEST(Trailer, TextModeSurvivesLineEndAndBlankChanges) {
    Signed s = signFile("Dear reader,\r\n\r\n  two  blanks\tand a tab\r\n", "", TRAILER_TEXT,
                        TrailerVariant::Console);
    ASSERT_EQ(s.result, kTrailerWritten);
    std::string lf, spaced;
    for (char ch : s.after) {
        if (ch != '\r') lf += ch;
        // Blanks inside the trailer are tripled as well. The reader copes because it finds rows by
        // their words and skips white space between numbers.
        spaced += ch == ' ' ? std::string("   ") : std::string(1, ch);
    }
    std::string changedWord = s.after;
    // The first "reader" stands in the content, and the length stays the same, so the trailer
    // still parses and the digest alone shows the change.
    changedWord[changedWord.find("reader")] = 'R';
    struct Case {
        const char* what;
        std::string file;
        bool verifies;
    } cases[] = {
        {"as signed", s.after, true},
        {"LF line ends", lf, true},
        {"longer blank runs", spaced, true},
        {"a changed letter", changedWord, false},
    };
    for (const Case& c : cases) {
        testtrailer::ReadTrailer t;
        ASSERT_EQ(testtrailer::parseTrailer(c.file, t), "") << c.what;
        EXPECT_EQ(testtrailer::checkTrailer(c.file, t).empty(), c.verifies) << c.what;
    }
    // In binary mode every byte counts.
    Signed b = signFile("Dear reader,\r\n", "", 0, TrailerVariant::Console);
    std::string bLf;
    for (char ch : b.after) {
        if (ch != '\r') bLf += ch;
    }
    testtrailer::ReadTrailer t;
    ASSERT_EQ(testtrailer::parseTrailer(bLf, t), "");
    // The rows still parse without CR, but the binary digest covers the raw bytes, so the check
    // has to give a reason.
    EXPECT_NE(testtrailer::checkTrailer(bLf, t), "");
}

TEST(Trailer, AbortDuringTheDigestLeavesTheHeaderRows) {
    std::string path = scratchFolder() + "big.bin";
    writeFileText(path, std::string(10000, 'a'));
    int reports = 0;
    int result = appendSignatureTrailer(testKey(0), path, "", kTimeStamp, kSerial, 0,
                                        TrailerVariant::Windowed, [&](int64_t, int64_t) {
                                            // The second progress report raises the shared flag. A
                                            // count that stays at two shows that the digest
                                            // stopped before it reported again.
                                            if (++reports == 2) signAbortRequested = 1;
                                        });
    EXPECT_EQ(result, kTrailerAborted);
    EXPECT_EQ(reports, 2);
    std::string file = readFileText(path);
    // The counts row is 19 characters long, 4 + 1 + 4 + 1 + 8 + 1, and must be the last thing in
    // the file.
    EXPECT_EQ(file.substr(file.size() - 19), "0100 0100 0000000C ");
    // The flag outlives this test and would abort later signings in the same process. The checks
    // above are EXPECT, not ASSERT, so that a failed one still reaches this line.
    signAbortRequested = 0;
}

// A signature the primitive refuses to hand out (here a faulty one) is the trailer's own code, not
// the primitive's number, and no signature rows are written.
TEST(Trailer, AFailedSignatureIsTheTrailersRefusal) {
    std::string path = scratchFolder() + "file.txt";
    writeFileText(path, "x");
    TrailerExtras extras;
    // Flips the lowest bit of one signature word, so the signature no longer fits the block it was
    // made for.
    extras.signatureHooks.beforeCheck = [](uint32_t s[32]) { s[5] ^= 1u; };
    int result = appendSignatureTrailer(testKey(0), path, "", kTimeStamp, kSerial, 0,
                                        TrailerVariant::Console, {}, extras);
    EXPECT_EQ(result, kTrailerSigningRefused);
    // The comment end closes a complete trailer, so its absence shows that the writer stopped
    // before that row.
    EXPECT_EQ(readFileText(path).find("-->"), std::string::npos);
}

TEST(Trailer, Failures) {
    std::string folder = scratchFolder();
    std::string path = folder + "file.txt";
    writeFileText(path, "x");
    std::string missing = folder + "missing.txt";
    EXPECT_EQ(appendSignatureTrailer(testKey(0), "", "", 0, 0, 0, TrailerVariant::Console),
              kTrailerNoFile);
    EXPECT_EQ(appendSignatureTrailer(testKey(0), missing, "", 0, 0, 0, TrailerVariant::Console),
              kTrailerNoFile);
    // A folder has attributes but cannot be appended to.
    std::string sub = folder + "sub";
    ASSERT_TRUE(platform::createFolder(sub));
    EXPECT_EQ(appendSignatureTrailer(testKey(0), sub, "", 0, 0, 0, TrailerVariant::Console),
              kTrailerCannotAppend);

    EXPECT_EQ(appendSignatureTrailer(testKey(0), path, missing, 0, 0, TRAILER_NOTARIZED,
                                     TrailerVariant::Console),
              kTrailerCannotOpenCertificate);
    // Rows 1 to 5 stay appended.
    std::string file = readFileText(path);
    // 26 is the content with its line end (3), "<!-- FNAT==* " (13), the name (8) and the row's
    // line end (2).
    EXPECT_EQ(file.substr(0, 26), "x\r\n<!-- FNAT==* file.txt\r\n");
    // The header row is 62 characters: seven words of eight digits and six blanks between them.
    // The letter is C although the certificate could not be opened, because this row is written
    // from the path and the flag.
    EXPECT_EQ(file.substr(26 + 62), "\r\n==CertBlock==C\r\n");
#ifndef _WIN32
    // Reading a folder as the certificate fails here, like a failing medium.
    writeFileText(path, "x");
    EXPECT_EQ(appendSignatureTrailer(testKey(0), path, sub, 0, 0, 0, TrailerVariant::Console),
              kTrailerCertificateReadError);
#endif
}

TEST(Trailer, FileNameRow) {
    std::string folder = scratchFolder();
    std::string path = folder + "working copy.bin";
    writeFileText(path, "x");
    ASSERT_EQ(appendSignatureTrailer(testKey(0), path, "", 0, 0, 0, TrailerVariant::Console),
              kTrailerWritten);
    // The row holds the last part of the path, and a blank inside the name is kept as it is.
    EXPECT_NE(readFileText(path).find("<!-- FNAT==* working copy.bin\r\n"), std::string::npos);
    writeFileText(path, "x");
    TrailerExtras extras;
    // A recorded name takes the place of the one from the path, so a file can be signed under one
    // name and carry another.
    extras.recordedName = "output.bin";
    ASSERT_EQ(
        appendSignatureTrailer(testKey(0), path, "", 0, 0, 0, TrailerVariant::Console, {}, extras),
        kTrailerWritten);
    EXPECT_NE(readFileText(path).find("<!-- FNAT==* output.bin\r\n"), std::string::npos);
}
