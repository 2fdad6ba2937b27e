/*
 * Checks the verifier against files signed by the real trailer writer. The tests follow one path:
 * fill a SignedFile, get its bytes from sign, alter them in memory where the case asks for it, and
 * hand them to verifyBytes. They then compare the status, the exact reason text and the layout the
 * verifier found. Text mode must survive changes to blanks and line ends that binary mode refuses,
 * and rows imitated inside names or certificates must not be taken for the real ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "keystore/signature_id.h"
#include "tests/verify/signed_files.h"
#include "trailer/read_ahead.h"
#include "verify/trusted_list.h"

using namespace testverify;
using testcerts::testKey;

namespace {

// The ID covers the validity as well as the modulus, so a key with other dates has another ID.
std::string idOf(const SignatureKey& key) {
    char id[kSignatureIdLength + 1];
    const int32_t validity[2] = {key.validFrom, key.validTo};
    signatureIdOf(key.modulus, validity, id);
    return id;
}

// The search goes on behind each match in s and does not look at the text put in, so replacing
// CRLF by two CRLFs ends. from must not be empty, since pos would then stop advancing.
std::string replaceAll(const std::string& s, const std::string& from, const std::string& to) {
    std::string out;
    size_t pos = 0;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, pos)) {
        out.append(s, pos, at - pos).append(to);
        pos = at + from.size();
    }
    return out.append(s, pos, std::string::npos);
}

// Another hexadecimal digit.
char other(char digit) { return digit == '0' ? '1' : '0'; }

// Holds a blank line, a double blank and a tab, so that text mode has something to fold both
// between words and at line ends.
const std::string kText = "Dear reader,\r\n\r\nsome  text\twith blanks\r\n";

}  // namespace

TEST(SignedFileCheck, EveryModeAndCertificateBlockVerifies) {
    const std::string signer = signerBlock("Alice Author", "Main St. 1\r\nTown");
    const std::string list =
        certificate(testKey(0), testKey(1), 7) + certificate(testKey(0), testKey(2), 8);
    // The two letters are what the trailer must record. The first is N without a certificate, U
    // for a signer block and C for a notarized signature; the second is B for plain binary, T for
    // text and X for executable.
    struct Case {
        uint32_t flags;
        TrailerVariant variant;
        std::string certificate;
        char certBlock, sigBlock;
        size_t notaries;
    } cases[] = {
        {0, TrailerVariant::Console, "", 'N', 'B', 0},
        {0, TrailerVariant::Windowed, "", 'N', 'B', 0},
        {TRAILER_TEXT, TrailerVariant::Console, signer, 'U', 'T', 0},
        {TRAILER_TEXT, TrailerVariant::Windowed, signer, 'U', 'T', 0},
        {TRAILER_NOTARIZED, TrailerVariant::Console, list, 'C', 'B', 2},
        {TRAILER_NOTARIZED | TRAILER_TEXT, TrailerVariant::Windowed, list, 'C', 'T', 2},
        {TRAILER_NOTARIZED | TRAILER_EXECUTABLE, TrailerVariant::Windowed, list, 'C', 'X', 2},
        {TRAILER_EXECUTABLE, TrailerVariant::Console, signer, 'U', 'X', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.certBlock) + c.sigBlock +
                     (c.variant == TrailerVariant::Windowed ? " windowed" : " console"));
        SignedFile f;
        // The explicit length of 3 keeps the zero byte, at which a plain C string would end. The
        // content also stops without a line end, so the trailer has to start correctly after any
        // byte.
        f.content = kText + std::string("\0\x01\xff", 3);
        f.certificate = c.certificate;
        f.flags = c.flags;
        f.variant = c.variant;
        VerifyReport r = verifyBytes(sign(f));
        ASSERT_EQ(r.status, VerifyStatus::Valid) << r.reason;
        EXPECT_EQ(r.layout.certBlock, c.certBlock);
        EXPECT_EQ(r.layout.sigBlock, c.sigBlock);
        EXPECT_EQ(r.layout.scRow, c.variant == TrailerVariant::Windowed);
        // The embedded bytes must come back exactly as given, while the parsed signer fields below
        // are normalized.
        EXPECT_EQ(r.layout.certificateBytes, c.certificate);
        EXPECT_EQ(r.layout.recordedName, "report.txt");
        EXPECT_EQ(r.signatureId, idOf(testKey(0)));
        EXPECT_EQ(r.timeStamp, kTimeStamp);
        EXPECT_EQ(r.serialNumber, kSerial);
        ASSERT_EQ(r.notaries.size(), c.notaries);
        // Certificates keep their order in the list: key 1 issued the first, and serial number 8
        // belongs to the second.
        if (c.notaries == 2) {
            EXPECT_EQ(r.notaries[0].notaryId, idOf(testKey(1)));
            EXPECT_EQ(r.notaries[1].serialNumber, 8u);
        }
        EXPECT_EQ(r.hasSignerStatement, c.certBlock == 'U');
        if (c.certBlock == 'U') {
            EXPECT_EQ(r.signer.name, "Alice Author");
            // The CRLF inside the information comes back as a single LF.
            EXPECT_EQ(r.signer.information, "Main St. 1\nTown");
        }
    }
}

TEST(SignedFileCheck, TextModeSurvivesLineEndsAndBlanksBinaryDoesNot) {
    // The blanks after Town must be gone from the parsed information, which is expected to end in
    // Town for every transform.
    const std::string signer = signerBlock("Alice Author", "Main St. 1\r\nTown  ");
    const std::string list = certificate(testKey(0), testKey(1), 7);
    // Each transform runs over the whole signed file, trailer included. byCount is true for LF
    // line ends although every row moves up, and for blanks after the end, which move nothing; the
    // other changes force a search for the header rows.
    struct Transform {
        const char* what;
        std::string (*apply)(const std::string&);
        bool byCount;  // the header rows are still where the byte count puts them
    } transforms[] = {
        {"LF line ends", [](const std::string& s) { return replaceAll(s, "\r\n", "\n"); }, true},
        {"trailing blanks", [](const std::string& s) { return replaceAll(s, "\r\n", "  \t\r\n"); },
         false},
        {"wider blank runs", [](const std::string& s) { return replaceAll(s, " ", "   "); }, false},
        {"blanks after the end", [](const std::string& s) { return s + "\r\n\r\n  "; }, true},
        {"doubled CRs", [](const std::string& s) { return replaceAll(s, "\r\n", "\r\r\n"); },
         false},
        {"doubled line ends",
         [](const std::string& s) { return replaceAll(s, "\r\n", "\r\n\r\n"); }, false},
        {"doubled LFs",
         [](const std::string& s) { return replaceAll(replaceAll(s, "\r\n", "\n"), "\n", "\n\n"); },
         false},
    };
    // The second member is the extra flag. It is written 0u because both pairs must have the same
    // type to stand in one braced list.
    for (const auto& cert : {std::make_pair(signer, 0u), std::make_pair(list, TRAILER_NOTARIZED)}) {
        for (TrailerVariant variant : {TrailerVariant::Console, TrailerVariant::Windowed}) {
            SignedFile f;
            f.content = kText;
            f.certificate = cert.first;
            f.variant = variant;
            // The same file is signed twice, first as text and then without the text flag, so that
            // only the mode can explain why the results differ.
            f.flags = TRAILER_TEXT | cert.second;
            const std::string text = sign(f);
            f.flags = cert.second;
            const std::string binary = sign(f);
            for (const Transform& t : transforms) {
                SCOPED_TRACE(t.what);
                VerifyReport r = verifyBytes(t.apply(text));
                ASSERT_EQ(r.status, VerifyStatus::Valid) << r.reason;
                EXPECT_EQ(r.layout.recordedName, "report.txt");
                EXPECT_EQ(r.layout.headerByCount, t.byCount);
                EXPECT_EQ(r.layout.scRow, variant == TrailerVariant::Windowed);
                if (cert.second) {
                    EXPECT_EQ(r.notaries.size(), 1u);
                } else {
                    EXPECT_EQ(r.signer.name, "Alice Author");
                    EXPECT_EQ(r.signer.information, "Main St. 1\nTown");
                }
                // The same change has to break the binary signature, which shows that the
                // transform really altered the file.
                EXPECT_EQ(verifyBytes(t.apply(binary)).status, VerifyStatus::Invalid);
            }
            // One letter's case is content and not layout, so even text mode must see it.
            std::string changed = replaceAll(text, "reader", "Reader");
            VerifyReport r = verifyBytes(changed);
            EXPECT_EQ(r.status, VerifyStatus::Invalid);
            EXPECT_EQ(r.reason, "the content was changed: the digest differs");
        }
    }
}

// Signed in binary mode, where each byte counts. Each case overwrites one byte, and the reason
// must name the check that caught it: digest, position of the CertBlock row, signature or end of
// the trailer.
TEST(SignedFileCheck, AChangedByteBeforeTheTrailerEndNamesTheFailingCheck) {
    SignedFile f;
    f.content = kText;
    f.certificate = signerBlock("Alice", "Town");
    const std::string good = sign(f);
    // The trailer begins right behind the content, so searches from this offset cannot hit the
    // content itself.
    const size_t trailer = f.content.size();
    // Searched from the end, since the real SigBlock row is the last one in the file.
    const size_t sigRow = good.rfind("==SigBlock==");
    // Offsets count from a row's start: ==CertBlock== has 13 characters and ==SigBlock== has 12,
    // so the letter follows at +13 or +12. The time word is reached at -3, the last digit before
    // the CRLF that precedes the CertBlock row.
    struct Case {
        const char* what;
        size_t at;
        char to;
        const char* reason;
    } cases[] = {
        {"content", 3, 'x', "the content was changed: the digest differs"},
        {"last content byte", trailer - 1, 'x', "the content was changed: the digest differs"},
        {"file name", good.find("report.txt", trailer), 'R',
         "the content was changed: the digest differs"},
        {"a time word", good.find("==CertBlock") - 3, other(good[good.find("==CertBlock") - 3]),
         "the content was changed: the digest differs"},
        {"signer block", good.find("Alice", trailer), 'B',
         "the content was changed: the digest differs"},
        {"CertBlock letter", good.find("==CertBlock==") + 13, 'C',
         "the content was changed: the digest differs"},
        {"SigBlock letter", sigRow + 12, 'X', "the content was changed: the digest differs"},
        {"byte count", sigRow + 31, other(good[sigRow + 31]),
         "the CertBlock row is not where the byte count of the SigBlock row puts it"},
        {"signature word", sigRow + 40, other(good[sigRow + 40]),
         "the signature does not verify under the trailer's key"},
        {"end of comment", good.size() - 4, '!', "the signature trailer is cut off or damaged"},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        // These two guard the table: a find that fails gives an offset past the end, and a
        // replacement equal to the old byte would test nothing.
        ASSERT_LT(c.at, bad.size()) << c.what;
        ASSERT_NE(bad[c.at], c.to) << c.what;
        bad[c.at] = c.to;
        VerifyReport r = verifyBytes(bad);
        // The status is only required not to be Valid; the reason below is the precise check.
        EXPECT_NE(r.status, VerifyStatus::Valid) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
    }
}

TEST(SignedFileCheck, DataAfterTheSignatureFails) {
    SignedFile f;
    // The blank after \x04 matters: a hexadecimal escape takes in all digits that follow, so an
    // "a" directly behind it would become part of the number.
    f.content = "PK\x03\x04 an archive";
    const std::string binary = sign(f);
    f.flags = TRAILER_TEXT;
    const std::string text = sign(f);
    const std::string appended = "PK\x03\x04 a second archive, which every unzip reads";
    // Even a lone CRLF is refused after a binary signature, though text mode allows blanks there.
    // The last case puts 100000 blanks behind the archive, so a look at the file's tail alone
    // would see nothing but blanks.
    for (const std::string& bytes : {binary + appended, binary + "\r\n", text + appended,
                                     binary + appended + std::string(100000, ' ')}) {
        VerifyReport r = verifyBytes(bytes);
        EXPECT_EQ(r.status, VerifyStatus::Invalid);
        EXPECT_EQ(r.reason, "data after the signature");
    }
    // A signed file signed again verifies; the earlier trailer is content then.
    f.content = text;
    EXPECT_EQ(verifyBytes(sign(f)).status, VerifyStatus::Valid);
}

// The imitated rows go into the signer's name, the information and the recorded file name, and
// both modes must still find the real ones. The name is read as just Alice because the fake text
// starts with a line end.
TEST(SignedFileCheck, NamesAndCertificatesThatLookLikeRowsDoNotMislead) {
    const std::string fake =
        "\r\n<!-- FNAT==* evil.exe\r\n00000000 00000000 00000000 00000000 "
        "00000000 00000000 00000000\r\n==CertBlock==N\r\n==SigBlock==B ";
    SignedFile f;
    f.content = kText;
    f.certificate = signerBlock("Alice" + fake, "more" + fake);
    f.recordedName = "a<!-- FNAT==* b.txt";
    for (uint32_t flags : {0u, TRAILER_TEXT}) {
        f.flags = flags;
        VerifyReport r = verifyBytes(sign(f));
        ASSERT_EQ(r.status, VerifyStatus::Valid) << r.reason;
        EXPECT_EQ(r.layout.recordedName, f.recordedName);
        EXPECT_EQ(r.layout.certBlock, 'U');
        // Byte equality shows that the certificate was not cut short at one of the rows imitated
        // inside it.
        EXPECT_EQ(r.layout.certificateBytes, f.certificate);
        EXPECT_EQ(r.signer.name, "Alice");
    }
}

TEST(SignedFileCheck, AChangedTextFileFullOfLookAlikeRowsFindsItsOwn) {
    // Each look-alike is a candidate for the CertBlock row once the byte count no longer fits.
    std::string info;
    // Two look-alikes in each of 12000 lines make 24000 wrong candidates, so a search that did
    // costly work for each of them would show here.
    for (int i = 0; i < 12000; ++i) {
        info += "==CertBlock==N ==CertBlock==U -----Signer Information (Not notarized)-----\r\n";
    }
    SignedFile f;
    f.content = kText;
    f.certificate = signerBlock("Alice", info);
    f.flags = TRAILER_TEXT;
    // Each CRLF becomes a blank and an LF. Text mode folds that away, but the row is no longer
    // found by the byte count, as headerByCount confirms below.
    VerifyReport r = verifyBytes(replaceAll(sign(f), "\r\n", " \n"));
    ASSERT_EQ(r.status, VerifyStatus::Valid) << r.reason;
    EXPECT_FALSE(r.layout.headerByCount);
    EXPECT_EQ(r.signer.name, "Alice");
    // The line end that closes the information is not part of the value, so the last two
    // characters are dropped before comparing.
    EXPECT_EQ(r.signer.information, replaceAll(info.substr(0, info.size() - 2), "\r\n", "\n"));
}

TEST(SignedFileCheck, NotaryCertificatesMustVerifyAndCertifyThisKey) {
    const std::string good = certificate(testKey(0), testKey(1), 7);
    std::string changed = good;
    changed[changed.find("Certified")] = 'c';
    // This notary key is valid from the start of 2000 to the start of 2010, while the certificate
    // is issued in 2015 and the file signed in 2023. The signature must still count as Valid.
    const SignatureKey& expired = testKey(3, 946684800, 1262304000);
    // One bad certificate fails the whole signature even when a good one stands before it.
    // Certificates are numbered from 1 in the reasons, and mail text around them is passed over.
    struct Case {
        const char* what;
        std::string list;
        VerifyStatus status;
        std::string reason;
    } cases[] = {
        {"two good", good + certificate(testKey(0), testKey(2), 8), VerifyStatus::Valid, ""},
        {"notary key expired", certificate(testKey(0), expired, 9), VerifyStatus::Valid, ""},
        {"mail text around", "Subject: x\r\n" + good + "bye\r\n", VerifyStatus::Valid, ""},
        {"another key", good + certificate(testKey(2), testKey(1), 8), VerifyStatus::Invalid,
         "notary certificate 2 certifies another key"},
        {"changed", changed, VerifyStatus::Invalid, "notary certificate 1 does not verify"},
        {"cut in the middle", good + good.substr(0, good.size() / 2), VerifyStatus::Invalid,
         "notary certificate 2 is cut off or too long"},
        {"no certificate", "no certificates here\r\n", VerifyStatus::Invalid,
         "the notarized signature carries no notary certificate"},
    };
    for (const Case& c : cases) {
        SignedFile f;
        f.content = kText;
        f.certificate = c.list;
        f.flags = TRAILER_NOTARIZED;
        VerifyReport r = verifyBytes(sign(f));
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
        // A failed list leaves no notary behind, not even the good first one, so callers cannot
        // mistake part of the list for a result.
        if (c.status != VerifyStatus::Valid) {
            EXPECT_TRUE(r.notaries.empty()) << c.what;
        }
    }
}

// The two stamps lie one second before the start of 2000 and one second after the start of 2030.
// The start itself, 946684800, is inside the validity.
TEST(SignedFileCheck, TimeStampMustLieWithinTheKeysValidity) {
    SignedFile f;
    f.content = kText;
    for (uint32_t stamp : {946684799u, 1893456001u}) {
        f.timeStamp = stamp;
        VerifyReport r = verifyBytes(sign(f));
        EXPECT_EQ(r.status, VerifyStatus::Invalid) << stamp;
        EXPECT_EQ(r.reason, "the time stamp lies outside the key's validity") << stamp;
    }
    f.timeStamp = 946684800;
    EXPECT_EQ(verifyBytes(sign(f)).status, VerifyStatus::Valid);
}

// Text is read and folded ahead of the digest in chunks: blank runs and line ends that straddle
// a chunk's end fold as anywhere else, and a change in the last chunk is still seen.
TEST(SignedFileCheck, TextFoldedAheadAcrossChunksVerifies) {
    const size_t chunk = kReadAheadChunk;
    // The sizes sit just below, at and just above one chunk, then a little past eight chunks and
    // at exactly nine, so content ends on both sides of a chunk's end.
    for (size_t size : {chunk - 1, chunk, chunk + 1, 8 * chunk + 5, 9 * chunk}) {
        SCOPED_TRACE(size);
        std::string content(size, 'x');
        for (size_t at = 64; at < size; at += 997) content[at] = '\n';
        // Runs to size + chunk so that a chunk end slightly past the content is covered too: with
        // size = chunk - 1, the last two content bytes are still overwritten.
        for (size_t end = chunk; end < size + chunk; end += chunk) {
            // Covers the six bytes from end - 3 to end + 2, odd offsets as blanks and even ones as
            // CRs, capped at the content's size.
            for (size_t at = end > 3 ? end - 3 : 0; at < std::min(size, end + 3); ++at) {
                content[at] = at % 2 ? ' ' : '\r';
            }
        }
        SignedFile f;
        f.content = content;
        f.flags = TRAILER_TEXT;
        const std::string text = sign(f);
        // sign returns an empty string when the writer fails; stopping here keeps the writes by
        // index below within the text.
        ASSERT_FALSE(text.empty());
        VerifyReport r = verifyBytes(text);
        EXPECT_EQ(r.status, VerifyStatus::Valid) << r.reason;
        std::string changed = text;
        // Ten bytes before the content's end is clear of the blanks and CRs at every size used, so
        // the change cannot be folded away.
        changed[size - 10] = 'y';
        EXPECT_EQ(verifyBytes(changed).status, VerifyStatus::Invalid);
        // A blank run grown across a chunk's end is still one blank.
        std::string wider = text;
        // The four characters take offsets chunk - 1 to chunk + 2, so the grown run lies across
        // the first chunk's end.
        wider.insert(chunk - 1, "  \t ");
        EXPECT_EQ(verifyBytes(wider).status, VerifyStatus::Valid);
    }
}
