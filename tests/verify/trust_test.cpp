/*
 * Checks how a trusted list is read and how it decides whether a verified signature is trusted.
 * readList passes a text through a scratch file to the reader, and notarizedBy signs a file with
 * key 0 and embeds the certificates given. signatureTrusted then brings report and list together.
 * Validity and trust are separate answers here: a file can verify as Valid and still not be
 * trusted.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "keystore/signature_id.h"
#include "tests/verify/signed_files.h"
#include "verify/trusted_list.h"

using namespace testverify;
using testcerts::testKey;

namespace {

std::string idOf(const SignatureKey& key) {
    char id[kSignatureIdLength + 1];
    const int32_t validity[2] = {key.validFrom, key.validTo};
    signatureIdOf(key.modulus, validity, id);
    return id;
}

// badLine counts from 1; 0 means that no line was refused.
struct ListRead {
    int result;
    TrustedList list;
    int badLine = 0;
};

ListRead readList(const std::string& text) {
    const std::string path = scratchFolder() + "trusted.txt";
    writeFileText(path, text);
    // The braces set result to zero before the reader's answer is stored.
    ListRead r{};
    r.result = readTrustedList(path, r.list, r.badLine);
    return r;
}

// A file of key 0, notarized by the notaries given (each certificate as issued).
VerifyReport notarizedBy(const std::string& certificates, uint32_t stamp = kTimeStamp) {
    SignedFile f;
    f.content = "content\r\n";
    f.certificate = certificates;
    f.flags = TRAILER_NOTARIZED;
    f.timeStamp = stamp;
    return verifyBytes(sign(f));
}

}  // namespace

TEST(TrustedList, EntriesSayHowAnIdIsTrusted) {
    const std::string a = idOf(testKey(0)), b = idOf(testKey(1));
    std::string lower = b;
    // The cast to unsigned char is needed because tolower is undefined for negative character
    // values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        std::string text;
        int result;
        std::vector<std::string> signers, notaries;
        int badLine;
    } cases[] = {
        {"# people\r\n\r\n  " + a + "  # bare: a signer\r\n", kTrustedListRead, {a}, {}, 0},
        {"signer:" + a + "\nNotary: " + lower + "\n", kTrustedListRead, {a}, {b}, 0},
        {"\xEF\xBB\xBFnotary:" + b + "\r\n", kTrustedListRead, {}, {b}, 0},  // as Notepad saves
        {a + "\nnot an id\n", kTrustedListBadLine, {a}, {}, 2},
        {"notary:\n", kTrustedListBadLine, {}, {}, 1},
        {"judge:" + a + "\n", kTrustedListBadLine, {}, {}, 1},
        {"x\xEF\xBB\xBF" + a + "\n", kTrustedListBadLine, {}, {}, 1},
        {a + "\n" + std::string(kTrustedListMaxLine, ' ') + "\n", kTrustedListRead, {a}, {}, 0},
        {a + "\n" + std::string(kTrustedListMaxLine + 1, ' ') + a + "\n",
         kTrustedListBadLine,
         {a},
         {},
         2},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters because two of the cases hold a line of maximum length.
        SCOPED_TRACE(c.text.substr(0, 60));
        const ListRead r = readList(c.text);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.list.signers, c.signers);
        EXPECT_EQ(r.list.notaries, c.notaries);
        EXPECT_EQ(r.badLine, c.badLine);
    }
    TrustedList list;
    int badLine = 0;
    EXPECT_EQ(readTrustedList(scratchFolder() + "missing.txt", list, badLine),
              kTrustedListCannotOpen);
}

// A line of 100 MB is refused after its first few kilobytes, not read whole.
TEST(TrustedList, AHugeLineIsRefusedWithoutReadingIt) {
    const std::string path = scratchFolder() + "huge.txt";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // 100 pieces of 1048576 bytes without any line end, so the whole file is a single line.
        const std::string piece(1 << 20, 'A');
        for (int i = 0; i < 100; ++i) std::fwrite(piece.data(), 1, piece.size(), f);
        std::fclose(f);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    TrustedList list;
    int badLine = 0;
    // Reading through an open FILE lets the test ask afterwards how far the reader got.
    EXPECT_EQ(readTrustedList(f, list, badLine), kTrustedListBadLine);
    EXPECT_EQ(badLine, 1);
    // 65536 bytes is a loose bound, well above a few kilobytes and far below the 104857600 in the
    // file.
    EXPECT_LT(std::ftell(f), 1 << 16);
    std::fclose(f);
}

// Alice (key 1) certified Mallory's key (key 0): trusting Alice as a signer trusts Alice's own
// files, not Mallory's; trusting her as a notary trusts both.
TEST(TrustedList, ASignerEntryTrustsThatKeysOwnFilesOnly) {
    const std::string mallory = idOf(testKey(0)), alice = idOf(testKey(1));
    const VerifyReport malloryFile = notarizedBy(certificate(testKey(0), testKey(1), 7));
    ASSERT_EQ(malloryFile.status, VerifyStatus::Valid) << malloryFile.reason;
    SignedFile own;
    own.content = "Alice's own\r\n";
    own.key = &testKey(1);
    const VerifyReport aliceFile = verifyBytes(sign(own));
    ASSERT_EQ(aliceFile.status, VerifyStatus::Valid);

    // The first list holds signers, the second notaries.
    const TrustedList asSigner{{alice}, {}, {}}, asNotary{{}, {alice}, {}},
        malloryItself{{mallory}, {}, {}};
    EXPECT_FALSE(signatureTrusted(malloryFile, asSigner));
    EXPECT_TRUE(signatureTrusted(aliceFile, asSigner));
    EXPECT_TRUE(signatureTrusted(malloryFile, asNotary));
    // A notary entry covers the notary's own signatures too, although this file carries no
    // certificate.
    EXPECT_TRUE(signatureTrusted(aliceFile, asNotary));
    EXPECT_TRUE(signatureTrusted(malloryFile, malloryItself));
    EXPECT_FALSE(signatureTrusted(aliceFile, malloryItself));
}

// A certificate counts for trust only when the file was signed within the certificate's own
// validity, and only once.
TEST(TrustedList, ACertificateCountsOnlyWhileItWasValid) {
    const TrustedList notary{{}, {idOf(testKey(1))}, {}};
    // The certificate's own validity covers the year 2000 only, much less than the key's.
    const std::string old =
        certificate(testKey(0), testKey(1), 7, "Certified.\r\n", 946684800, 978307200);
    // Both ends are inclusive: 978307200 counts and 978307201 does not. There is one note per
    // certificate, in order, and an empty note means that it counts. One such certificate is
    // enough for trust, whatever the others say. The issue date plays no part, since the first
    // four stamps lie before it.
    struct Case {
        std::string certificates;
        uint32_t stamp;
        bool trusted;
        std::vector<std::string> notaryNotes;
    } cases[] = {
        {old, 960000000, true, {""}},
        {old, 946684800, true, {""}},
        {old, 978307200, true, {""}},
        {old, 978307201, false, {"certificate not valid at the time of signing"}},
        {old, kTimeStamp, false, {"certificate not valid at the time of signing"}},
        {old + certificate(testKey(0), testKey(1), 8),
         kTimeStamp,
         true,
         {"certificate not valid at the time of signing", ""}},
        {certificate(testKey(0), testKey(1), 8) + certificate(testKey(0), testKey(1), 8),
         kTimeStamp,
         true,
         {"", "the same certificate as notary certificate 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        const VerifyReport r = notarizedBy(c.certificates, c.stamp);
        // The signature stays Valid even where its certificate no longer counts; only the trust
        // changes.
        ASSERT_EQ(r.status, VerifyStatus::Valid) << r.reason;
        EXPECT_EQ(r.notaryNotes, c.notaryNotes);
        EXPECT_EQ(signatureTrusted(r, notary), c.trusted);
    }
}

TEST(SignedFileCheck, ATimeStampInTheFutureIsReported) {
    SignedFile f;
    f.content = "content\r\n";
    // One second past the allowed clock margin gives a note but keeps the status Valid; exactly at
    // the margin there is no note.
    f.timeStamp = kNow + kClockMarginSeconds + 1;
    VerifyReport r = verifyBytes(sign(f));
    ASSERT_EQ(r.status, VerifyStatus::Valid);
    ASSERT_EQ(r.notes.size(), 1u);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // date after it open.
    EXPECT_EQ(r.notes[0].rfind("the time stamp lies in the future: ", 0), 0u) << r.notes[0];
    f.timeStamp = kNow + kClockMarginSeconds;
    EXPECT_TRUE(verifyBytes(sign(f)).notes.empty());
}
