/*
 * Checks how a revocation changes the verdict on a signed file, and where the notary that signs
 * revocation lists comes from. The helpers turn test keys into notary keys and build a signed list
 * in memory. The tests parse that list under different key sets, then apply revocation times or
 * directory answers to a freshly verified report and read its status, verdict and notes. The last
 * test also names a notary file in a process-wide environment variable, which it empties again
 * before its checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "crypto/signature_scheme.h"
#include "keystore/signature_id.h"
#include "tests/verify/signed_files.h"
#include "verify/id_lookup.h"
#include "verify/maker_notary.h"
#include "verify/revocation_list.h"
#include "verify/verdict.h"

using namespace testverify;
using testcerts::testKey;

namespace {

// The ID is derived from the copied modulus and validity together, so the same modulus with other
// dates would be another notary.
NotaryKey notaryKeyOf(const SignatureKey& key) {
    NotaryKey k;
    std::copy(key.modulus, key.modulus + 32, k.modulus);
    k.validity[0] = key.validFrom;
    k.validity[1] = key.validTo;
    char id[kSignatureIdLength + 1];
    signatureIdOf(k.modulus, k.validity, id);
    k.id = id;
    return k;
}

// A revocation list of entries, signed by notary as the directory's notary signs it.
std::string revocationList(const SignatureKey& notary, const std::string& entries,
                           uint32_t issued = 1600000000) {
    // The signed part runs from the header row through the line end after Signed Above. The issue
    // time goes in twice, as text here and as the time given to signText, so both have to come
    // from the same value.
    std::string text =
        "-----Quorvane: Revoked Signature IDs-----\r\nIssued: " + std::to_string(issued) + "\r\n" +
        entries + "-----Signed Above-----\r\n";
    uint32_t signature[32];
    // EXPECT and not ASSERT, because ASSERT can only stand in a function that returns void.
    EXPECT_EQ(signText(notary, text.c_str(), issued, 0, signature), 0);
    char word[16];
    // 32 words, eight to a row: k = 7, 15, 23 and 31 end a row with CRLF, the others are followed
    // by a blank.
    for (int k = 0; k < 32; ++k) {
        std::snprintf(word, sizeof word, "%08lX", static_cast<unsigned long>(signature[k]));
        text.append(word).append(k % 8 == 7 ? "\r\n" : " ");
    }
    return text + "-----End of Revoked Signature IDs-----\r\n";
}

void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    // An empty value removes the variable on Windows, while setenv below leaves it set but empty.
    _putenv((std::string(name) + "=" + value).c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

VerifyReport validReport() {
    SignedFile f;
    f.content = "content\r\n";
    return verifyBytes(sign(f));
}

}  // namespace

TEST(RevocationList, VerifiesWithTheNotaryKeyAndFailsOtherwise) {
    const VerifyReport signer = validReport();
    // The middle line is not an entry and is passed over without failing the list, hence the two
    // revocations counted below.
    const std::string entries = signer.signatureId + " 1650000000\r\nnot an entry\r\n" +
                                notaryKeyOf(testKey(3)).id + " 17\r\n";
    const std::string list = revocationList(testKey(1), entries);
    // The signing key stands second, so the parser has to go past a key that does not fit and name
    // the one that does.
    const std::vector<NotaryKey> keys{notaryKeyOf(testKey(2)), notaryKeyOf(testKey(1))};
    RevocationList read;
    ASSERT_EQ(parseRevocationList(list, keys, kNow, read), kRevocationListRead);
    EXPECT_EQ(read.notaryId, keys[1].id);
    EXPECT_EQ(read.issued, 1600000000);
    ASSERT_EQ(read.revoked.size(), 2u);
    EXPECT_EQ(revocationTime(read, signer.signatureId), 1650000000);
    // -1 means the list does not hold the ID; applyRevocation takes the same value as no
    // revocation.
    EXPECT_EQ(revocationTime(read, keys[0].id), -1);

    EXPECT_EQ(parseRevocationList(list, {notaryKeyOf(testKey(2))}, kNow, read),
              kRevocationListNotVerified);
    EXPECT_EQ(parseRevocationList(list, {}, kNow, read), kRevocationListNotVerified);
    // Every changed byte of the signed text or the signature breaks it; blank changes do not.
    const size_t signatureEnd = list.find("-----End of");
    // Samples every seventh byte (0, 7, 14 and so on) and stops at the end row, which belongs to
    // neither the signed text nor the signature.
    for (size_t i = 0; i < signatureEnd; i += 7) {
        std::string changed = list;
        if (changed[i] == '\r' || changed[i] == '\n' || changed[i] == ' ') continue;
        // A byte that is already '1' becomes '2', so each sample really differs from the good
        // list.
        changed[i] = changed[i] == '1' ? '2' : '1';
        // Both results count as refusal: which one comes back depends on whether the byte hit
        // belongs to the list's structure or to what the signature covers.
        const int result = parseRevocationList(changed, keys, kNow, read);
        EXPECT_TRUE(result == kRevocationListNotVerified || result == kRevocationListMalformed)
            << i;
    }
    EXPECT_EQ(parseRevocationList("no list at all\r\n", keys, kNow, read),
              kRevocationListMalformed);
    // The marker row and its line end take 24 characters, so a cut at 30 leaves six digits of the
    // first signature word.
    EXPECT_EQ(parseRevocationList(list.substr(0, list.find("-----Signed Above-----") + 30), keys,
                                  kNow, read),
              kRevocationListMalformed);
}

// kTimeStamp is 22:13:20 GMT, so one second less gives the 22:13:19 in the reason. An earlier
// revocation makes the status Invalid, yet verdictOf still tells it apart as Revoked; a later one
// leaves the file Valid with one note.
TEST(RevocationList, ARevocationBeforeTheTimeStampInvalidatesAfterItNotes) {
    VerifyReport before = validReport();
    applyRevocation(before, kTimeStamp - 1, "the revocation list");
    EXPECT_EQ(before.status, VerifyStatus::Invalid);
    EXPECT_EQ(verdictOf(before, false, false), Verdict::Revoked);
    EXPECT_EQ(before.reason,
              "the signature ID was revoked on Nov 14, 2023 22:13:19 GMT, before the file was "
              "signed (the revocation list)");
    VerifyReport after = validReport();
    applyRevocation(after, kTimeStamp + 1, "the directory");
    EXPECT_EQ(after.status, VerifyStatus::Valid);
    ASSERT_EQ(after.notes.size(), 1u);
    EXPECT_NE(after.notes[0].find("after the file was signed (the directory)"), std::string::npos);
    VerifyReport never = validReport();
    applyRevocation(never, -1, "the revocation list");
    EXPECT_EQ(never.status, VerifyStatus::Valid);
    EXPECT_TRUE(never.notes.empty());
}

TEST(IdLookup, AnswersOfTheDirectory) {
    const std::string id = "AAAA-BBBB-CCCCC--DDDD-EEEE-FFFFF";
    // Each row pairs an HTTP status and body with the state and text they must give. A body
    // without an ID is accepted, one with another ID is not. A revocation without a numeric time
    // counts as Unreachable, and a state that is not a string as Pending.
    struct Case {
        int status;
        std::string body;
        LookupState state;
        std::string text;
    } cases[] = {
        {200, R"({"id":")" + id + R"(","state":"confirmed","name":"Alice","signed_files":3})",
         LookupState::Confirmed, "confirmed (Alice)"},
        {200, R"({"state":"revoked","name":"Bob","revoked_at":1000000000})", LookupState::Revoked,
         "revoked on Sep 09, 2001 01:46:40 GMT (Bob)"},
        {200, R"({"state":"revoked"})", LookupState::Unreachable,
         "not asked: the directory names no revocation time"},
        {200, R"({"state":"revoked","revoked_at":"soon"})", LookupState::Unreachable,
         "not asked: the directory names no revocation time"},
        {200, R"({"state":"pending"})", LookupState::Pending,
         "listed, not confirmed (state pending)"},
        {200, R"({"id":"OTHER","state":"confirmed"})", LookupState::Unreachable,
         "not asked: the directory answered about another ID"},
        {404, "Not found", LookupState::Unknown, "not known to the directory"},
        {500, "oops", LookupState::Unreachable,
         "not asked: the directory answered with status 500"},
        {200, "<html>", LookupState::Unreachable,
         "not asked: the directory's answer is not a JSON object"},
        {200, "[1,2]", LookupState::Unreachable,
         "not asked: the directory's answer is not a JSON object"},
        {200, R"({"state":7,"name":["x"]})", LookupState::Pending, "listed, not confirmed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const LookupResult r = readLookupAnswer(c.status, c.body, id);
        EXPECT_EQ(r.state, c.state);
        EXPECT_EQ(lookupText(r), c.text);
    }
    VerifyReport report = validReport();
    // A revocation at second 1 lies long before the file's time stamp, so the answer must end in
    // the Revoked verdict just as a list entry does.
    applyLookup(report, readLookupAnswer(200, R"({"state":"revoked","revoked_at":1})", id));
    EXPECT_EQ(verdictOf(report, false, false), Verdict::Revoked);
}

// The notary built into the programs is the one of the file that ships beside them, and a
// notary-key entry trusts its ID as a notary's.
TEST(MakerNotary, BuiltInAsShippedAndReplaceable) {
    // Binary mode keeps the bytes as stored; the CRs are then removed, so the comparison holds
    // whether the file has CRLF or LF line ends.
    std::ifstream shipped(std::string(QVN_TEST_DATA) + "/../../verify/maker-notary.txt",
                          std::ios::binary);
    std::stringstream text;
    text << shipped.rdbuf();
    std::string lines = text.str();
    lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
    EXPECT_EQ(lines, kMakerNotaryText);
    TrustedList maker;
    std::string why;
    ASSERT_TRUE(makerNotary(maker, why)) << why;
    ASSERT_EQ(maker.notaryKeys.size(), 1u);
    EXPECT_EQ(maker.notaryKeys[0].id, "4EXP-BGJE-9F7QT--P8T7-MZS6-JBTD2");
    // The same ID stands twice among the notaries although only one key is held, so code walking
    // that list must expect duplicates.
    EXPECT_EQ(maker.notaries,
              (std::vector<std::string>{maker.notaryKeys[0].id, maker.notaryKeys[0].id}));

    const std::string own = scratchFolder() + "notary.txt";
    const NotaryKey test = notaryKeyOf(testKey(1));
    // The entry is 34 words of eight hexadecimal digits: 32 for the modulus, then the start and
    // end of the validity.
    std::string entry = "notary-key:";
    char word[16];
    for (uint32_t w : test.modulus) {
        std::snprintf(word, sizeof word, "%08lX ", static_cast<unsigned long>(w));
        entry += word;
    }
    std::snprintf(word, sizeof word, "%08lX ", static_cast<unsigned long>(test.validity[0]));
    entry += word;
    // The last word is in lower-case digits and has no blank after it, so the reader must accept
    // both forms.
    std::snprintf(word, sizeof word, "%08lx", static_cast<unsigned long>(test.validity[1]));
    entry += word;
    writeFileText(own, entry + "\n");
    setEnvironment(kMakerNotaryEnvironment, own);
    const bool read = makerNotary(maker, why);
    // Reason and ID are copied now because the second makerNotary call gets the same maker and
    // why.
    const std::string readWhy = why;
    const std::string id = maker.notaryKeys.empty() ? "" : maker.notaryKeys[0].id;
    // Two short words in place of 34 must be refused, with the line number in the reason.
    writeFileText(own, "notary-key:00 11\n");
    const bool short_ = makerNotary(maker, why);
    // Emptied ahead of the checks, so that later tests in this process do not pick up the scratch
    // file.
    setEnvironment(kMakerNotaryEnvironment, "");
    EXPECT_TRUE(read) << readWhy;
    EXPECT_EQ(id, test.id);
    EXPECT_FALSE(short_);
    EXPECT_NE(why.find("line 1 is not an entry"), std::string::npos) << why;
}
