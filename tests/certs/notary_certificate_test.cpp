/*
 * Issues certificates with the test keys and checks what parseCertificate makes of them, intact or
 * altered. Most tests start from requestFor, turn it into a block with issueCertificate, change
 * the text at one place and compare the result code. Together they separate three things: text
 * whose blanks may vary, parts whose layout is fixed, and the notary key's validity, which is
 * judged against the time passed in. The last test fills a record by hand and expands the tags in
 * its statement.
 */
#include <gtest/gtest.h>

#include <string>

#include "certs/notary_certificate.h"
#include "keystore/signature_id.h"
#include "platform/time_text.h"
#include "tests/certs/certificate_issuer.h"
#include "tests/certs/test_keys.h"

using testcerts::CertificateRequest;
using testcerts::issueCertificate;
using testcerts::testKey;

namespace {

constexpr int64_t kNow = 1500000000;  // 2017, inside the test keys' validity

// The names start with a blank on purpose, since parsing must return them with it. The
// certificate's validity is given its own dates instead of the subject key's, so a test can tell
// which pair a record holds.
CertificateRequest requestFor(const SignatureKey& subject, int version = 1) {
    CertificateRequest r;
    r.issuedBy = " Brantoval Digital Notary";
    r.issuedTo = " Alice Author";
    r.statement = "This certifies the key of Alice.\r\n  Serial <SERIALNUM>.\r\n";
    std::copy(subject.modulus, subject.modulus + 32, r.subjectModulus);
    r.subjectValidFrom = subject.validFrom;
    r.subjectValidTo = subject.validTo;
    r.certValidFrom = 1400000000;
    r.certValidTo = 1600000000;
    r.serialNumber = 4711;
    r.issueDate = 1450000000;
    r.version = version;
    return r;
}

std::string idOf(const SignatureKey& key) {
    const int32_t validity[2] = {key.validFrom, key.validTo};
    // An id has 32 characters, dashes included; the last place is for the terminating zero.
    char id[33];
    signatureIdOf(key.modulus, validity, id);
    return id;
}

// Replaces the first occurrence. If the text to change is missing, the test is marked as failed
// and the text comes back unchanged, so a case can't pass without having been altered as planned.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(NotaryCertificate, ParsesAndChecksEachVersion) {
    const SignatureKey& notary = testKey(0);
    const SignatureKey& subject = testKey(1);
    for (int version : {0, 1, 2}) {
        std::string block = issueCertificate(requestFor(subject, version), notary);
        NotaryCertificate c;
        ASSERT_EQ(parseCertificate(block, c, kNow), kCertificateValid) << version;
        // A certificate requested as version 2 is read back as -1; 0 and 1 come back as they are.
        EXPECT_EQ(c.version, version == 2 ? -1 : version);
        EXPECT_EQ(c.issuedBy, " Brantoval Digital Notary");
        EXPECT_EQ(c.issuedTo, " Alice Author");
        // The tag stays in the parsed statement; filling it in is left to
        // expandCertificateStatement.
        EXPECT_EQ(c.statement, "This certifies the key of Alice.\r\n  Serial <SERIALNUM>.\r\n");
        EXPECT_TRUE(std::equal(c.keyModulus, c.keyModulus + 32, subject.modulus));
        EXPECT_TRUE(std::equal(c.notaryModulus, c.notaryModulus + 32, notary.modulus));
        EXPECT_EQ(c.keyId, idOf(subject));
        EXPECT_EQ(c.notaryId, idOf(notary));
        EXPECT_EQ(c.keyValidFrom, subject.validFrom);
        EXPECT_EQ(c.notaryValidTo, notary.validTo);
        EXPECT_EQ(c.serialNumber, 4711u);
        EXPECT_EQ(c.issueDate, 1450000000);
        // The first format has no certificate validity of its own.
        EXPECT_EQ(c.certValidFrom, version == 0 ? subject.validFrom : 1400000000);
        EXPECT_EQ(c.certValidTo, version == 0 ? subject.validTo : 1600000000);
    }
}

TEST(NotaryCertificate, WhiteSpaceOfTheSignedTextDoesNotMatter) {
    std::string block = issueCertificate(requestFor(testKey(1)), testKey(0));
    // Line ends alone and extra blanks are what mail programs may do to a text. The signature has
    // to survive both in the names and the statement, but not in the key lines, as
    // StructuralFailures shows.
    std::string lf;
    for (char ch : block) {
        if (ch != '\r') lf += ch;
    }
    std::string blanks = replaced(replaced(block, "This certifies", "This    certifies"),
                                  "Issued to: Alice", "Issued to: \t Alice");
    for (const std::string& text : {lf, blanks}) {
        NotaryCertificate c;
        EXPECT_EQ(parseCertificate(text, c, kNow), kCertificateValid);
        EXPECT_EQ(c.keyId, idOf(testKey(1)));
    }
}

TEST(NotaryCertificate, ChangedTextBreaksTheSignatureButTextAfterItDoesNot) {
    const std::string block = issueCertificate(requestFor(testKey(1)), testKey(0));
    char firstWord[16];
    // Writes the key word as eight upper-case hex digits, the form in which it is searched for in
    // the block.
    std::snprintf(firstWord, sizeof firstWord, "%08lX",
                  static_cast<unsigned long>(testKey(1).modulus[0]));
    std::string changedWord = firstWord;
    // Swaps the last digit for another valid one, so the word still reads as hex and the signature
    // check has to catch the change. A word ending in 0 then ends in 1, any other in 0.
    changedWord[7] = changedWord[7] == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string text;
        int expected;
    } cases[] = {
        {"issuer", replaced(block, "Brantoval", "Brantovel"), kCertificateBadSignature},
        {"statement", replaced(block, "key of Alice", "key of Alicf"), kCertificateBadSignature},
        {"certified key word", replaced(block, firstWord, changedWord), kCertificateBadSignature},
        {"after the signature",
         replaced(block, "-----End of Digital", "note\r\n-----End of Digital"), kCertificateValid},
    };
    for (const Case& c : cases) {
        NotaryCertificate record;
        EXPECT_EQ(parseCertificate(c.text, record, kNow), c.expected) << c.what;
    }
}

TEST(NotaryCertificate, NotaryKeyValidityIsReportedNotRejected) {
    // A notary key of 2000 to 2010.
    const SignatureKey& notary = testKey(2, 946684800, 1262304000);
    std::string block = issueCertificate(requestFor(testKey(1)), notary);
    NotaryCertificate c;
    // The times are in 2011, 1998 and 2001, after, before and inside the notary key's period. All
    // three lie before the certificate's own start, 1400000000, and the last is still valid, so
    // that start has no say in this result.
    EXPECT_EQ(parseCertificate(block, c, 1300000000), kCertificateNotaryExpired);
    EXPECT_EQ(parseCertificate(block, c, 900000000), kCertificateNotaryNotYetValid);
    EXPECT_EQ(parseCertificate(block, c, 1000000000), kCertificateValid);
    EXPECT_EQ(c.serialNumber, 4711u);
}

TEST(NotaryCertificate, StructuralFailures) {
    const std::string block = issueCertificate(requestFor(testKey(1)), testKey(0));
    // The marker for the certified key is tested on a block of the first format, hence a second
    // certificate.
    const std::string v0 = issueCertificate(requestFor(testKey(1), 0), testKey(0));
    // Points at the first signature word: the marker is 22 characters and its line end 2, so 24
    // are skipped. For the notary key below it is 27 and 2.
    size_t signedAbove = block.find("-----Signed Above-----\r\n") + 24;
    size_t notaryKey = block.find("-----Notary Public Key-----\r\n") + 29;
    // Each row spoils one element, and the code tells which step gave up: missing markers, names
    // that can't be found, words that aren't hex. A signature that ends early counts as a bad
    // word. The row with the extra blank still has readable words and fails at the signature
    // instead.
    struct Case {
        const char* what;
        std::string text;
        int expected;
    } cases[] = {
        {"no start marker", replaced(block, "Quorvane: Digital", "Quorvane Digital"),
         kCertificateNoStart},
        {"no line end after the start", "-----Quorvane: Digital Certificate-----",
         kCertificateNoLineEnd},
        {"no issuer", replaced(block, "Issued by:", "Issued from:"), kCertificateNoNames},
        {"no subject", replaced(block, "Issued to:", "Issued for:"), kCertificateNoNames},
        {"no end of text", replaced(block, "-----End Certificate Text-----", "-----End-----"),
         kCertificateMarkerMissing},
        {"first format without key marker",
         replaced(v0, "-----Public Key Notarized-----", "-----Public Key-----"),
         kCertificateMarkerMissing},
        {"no notary key marker", replaced(block, "-----Notary Public Key-----", "-----Notary-----"),
         kCertificateMarkerMissing},
        {"no signature marker", replaced(block, "-----Signed Above-----", "-----Signed-----"),
         kCertificateMarkerMissing},
        {"non-hexadecimal key word",
         block.substr(0, notaryKey) + "XYZ" + block.substr(notaryKey + 3), kCertificateBadKeyWord},
        {"non-hexadecimal signature word",
         block.substr(0, signedAbove) + "GG" + block.substr(signedAbove + 2),
         kCertificateBadSignatureWord},
        {"signature cut short", block.substr(0, signedAbove + 40), kCertificateBadSignatureWord},
        // The layout is fixed: a blank before a line's first word makes it count twice.
        {"blank before a notary key line",
         block.substr(0, notaryKey) + " " + block.substr(notaryKey), kCertificateBadSignature},
    };
    for (const Case& c : cases) {
        NotaryCertificate record;
        EXPECT_EQ(parseCertificate(c.text, record, kNow), c.expected) << c.what;
    }
}

TEST(NotaryCertificate, ExpandsStatementTags) {
    NotaryCertificate c;
    c.serialNumber = 4711;
    c.issueDate = 863956800;  // May 18, 1997 12:00:00 GMT
    c.keyId = "ABCD-EFGH-JKLMN--PQRS-TUXY-Z0123";
    c.keyValidFrom = 946684800;
    c.keyValidTo = 1893456000;
    // Known tags are replaced wherever they stand. An unknown tag and one without its closing
    // bracket are copied as they are.
    c.statement =
        "Certificate <SERIALNUM> issued <ISSUEDATE>\r\nfor <SIGNATUREID> "
        "<VALIDFROM> to <VALIDTO>, <UNKNOWN> <SERIALNUM";
    EXPECT_EQ(expandCertificateStatement(c),
              "Certificate 4711 issued May 18, 1997 12:00:00 GMT\r\nfor "
              "ABCD-EFGH-JKLMN--PQRS-TUXY-Z0123 " +
                  formatUtcTime(946684800) + " to " + formatUtcTime(1893456000) +
                  ", <UNKNOWN> <SERIALNUM");

    c.statement.clear();
    // Each tag grows from 13 to 32 characters, so 400 of them would give 12,800, well over the
    // limit.
    for (int i = 0; i < 400; ++i) c.statement += "<SIGNATUREID>";
    EXPECT_EQ(expandCertificateStatement(c).size(), 9999u);  // cut to the buffer
}
