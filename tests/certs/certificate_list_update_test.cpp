/*
 * Adds certificates to list files and checks the result code, the list's contents, the questions
 * asked and that no other file stays behind. Certificates come from issue(), answers from
 * ScriptedQuestions, which stands between addCertificateToList and a user. The rule behind the
 * tables is that the list changes completely or not at all: with a result other than 0 it must
 * read exactly as before, or still be absent. File failures are produced by replacing single
 * functions in CertificateListFiles.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "certs/certificate_list_update.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/certs/certificate_issuer.h"
#include "tests/certs/test_keys.h"
#include "tests/support/scratch.h"

using testcerts::testKey;

namespace {

constexpr int64_t kNow = 1500000000;

// subject and notary are test key numbers. The issue date grows with the serial, one second each,
// so two certificates from the same notary differ in both; serial 7 is dated 1400000007.
std::string issue(int subject, int notary, uint32_t serial) {
    const SignatureKey& s = testKey(subject);
    testcerts::CertificateRequest r;
    r.issuedBy = "Notary " + std::to_string(notary);
    r.issuedTo = "Alice";
    r.statement = "Certified <SERIALNUM>.\r\n";
    std::copy(s.modulus, s.modulus + 32, r.subjectModulus);
    r.subjectValidFrom = r.certValidFrom = s.validFrom;
    r.subjectValidTo = r.certValidTo = s.validTo;
    r.serialNumber = serial;
    r.issueDate = 1400000000 + static_cast<int32_t>(serial);
    return testcerts::issueCertificate(r, testKey(notary));
}

// Works on its own copy and changes one letter of the statement, which breaks the signature but
// not the layout. The block must contain "Certified", since the position found is used directly.
std::string damaged(std::string block) {
    block[block.find("Certified")] = 'c';
    return block;
}

// Answers from queues filled by the test and notes each question in asked. An empty queue gives
// the answer that changes nothing, Cancel or No, so an unexpected question shows up as a wrong
// result or count.
class ScriptedQuestions : public CertificateListQuestions {
  public:
    std::deque<InvalidEntryChoice> invalid;
    std::deque<bool> replace;
    std::vector<std::string> asked;

    InvalidEntryChoice invalidEntryFound() override {
        asked.push_back("invalid");
        InvalidEntryChoice c = invalid.empty() ? InvalidEntryChoice::Cancel : invalid.front();
        if (!invalid.empty()) invalid.pop_front();
        return c;
    }
    bool replaceCertificate(const NotaryCertificate& older,
                            const NotaryCertificate& newer) override {
        // Stores the full question text, so a test can check the wording as well as the number of
        // questions.
        asked.push_back(replaceCertificateQuestion(older, newer));
        bool yes = !replace.empty() && replace.front();
        if (!replace.empty()) replace.pop_front();
        return yes;
    }
};

// Everything left in the folder besides the list: a failed update must leave no temporary file.
std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> names;
    for (const platform::FoundFile& f : platform::findFiles(folder, "*")) {
        // Tests that use this must name their list LIST.cel, or the list itself would count as
        // left over.
        if (f.name != "LIST.cel") names.push_back(f.name);
    }
    return names;
}

}  // namespace

TEST(AddCertificateToList, ListsAndAnswers) {
    // a1 and a1new certify the same key by the same notary, which is what raises the replace
    // question; b1 is by a second notary and is appended without one.
    const std::string a1 = issue(1, 0, 1), a1new = issue(1, 0, 2), b1 = issue(1, 2, 3);
    // other certifies a different key, so a list holding it belongs to another signature.
    const std::string other = issue(3, 0, 4), bad = damaged(b1);
    // A start line with no end line and more text than a block may hold.
    const std::string huge =
        "-----Quorvane: Digital Certificate-----\r\n" + std::string(10000, 'x') + "\r\n";
    // Positive results mean the list was left alone by choice or because it doesn't fit: 110 for
    // No, 120 for Cancel, 100 for another signature. Negative ones are failures. Both a1 entries
    // of the "twice" row are asked about, yet a1new is written once. In the row that ends inside a
    // block the question comes before the damage is met, so even a Yes must leave the list as it
    // was. A successful rewrite drops mail text between blocks.
    struct Case {
        const char* what;
        std::optional<std::string> list;  // nothing: no list file
        std::string added;
        std::vector<InvalidEntryChoice> invalid;
        std::vector<bool> replace;
        int expected;
        std::optional<std::string> after;  // nothing: the list as before
        size_t questions;
    } cases[] = {
        {"first certificate", std::nullopt, a1, {}, {}, 0, a1, 0},
        {"second notary appended", a1, b1, {}, {}, 0, a1 + b1, 0},
        {"same notary, Yes: in place", a1 + b1, a1new, {}, {true}, 0, a1new + b1, 1},
        {"same notary, No", a1 + b1, a1new, {}, {false}, 110, std::nullopt, 1},
        {"same notary twice, Yes to both", a1 + a1, a1new, {}, {true, true}, 0, a1new, 2},
        {"list of another signature", other, a1, {}, {}, 100, std::nullopt, 0},
        {"invalid entry removed", a1 + bad, b1, {InvalidEntryChoice::Remove}, {}, 0, a1 + b1, 1},
        {"invalid entry kept", a1 + bad, b1, {InvalidEntryChoice::Keep}, {}, 0, a1 + bad + b1, 1},
        {"invalid entry, Cancel",
         a1 + bad,
         b1,
         {InvalidEntryChoice::Cancel},
         {},
         120,
         std::nullopt,
         1},
        {"mail text around the blocks",
         "From: n\r\n\r\n" + a1 + "-- \r\nbye\r\n",
         b1,
         {},
         {},
         0,
         a1 + b1,
         0},
        {"empty list", std::string(), a1, {}, {}, 0, a1, 0},
        {"list ends inside a block",
         a1 + b1.substr(0, 200),
         a1new,
         {},
         {true},
         -11,
         std::nullopt,
         1},
        {"block of 10,000 characters", a1 + huge, b1, {}, {}, -11, std::nullopt, 0},
        {"new certificate invalid", a1, bad, {}, {}, -4, std::nullopt, 0},
        {"new certificate invalid, no list", std::nullopt, bad, {}, {}, -4, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const std::string folder = scratchFolder();
        const std::string list = folder + "LIST.cel";
        if (c.list) {
            ASSERT_TRUE(writeFileText(list, *c.list));
        }
        ScriptedQuestions q;
        q.invalid.assign(c.invalid.begin(), c.invalid.end());
        q.replace.assign(c.replace.begin(), c.replace.end());
        EXPECT_EQ(addCertificateToList(list, c.added, q, kNow), c.expected) << c.what;
        // Without an after value the old list is expected. If there was none either, expected
        // stays empty and the file must not have been created.
        std::optional<std::string> expected = c.after ? c.after : c.list;
        EXPECT_EQ(platform::fileExists(list), expected.has_value()) << c.what;
        if (expected) {
            EXPECT_EQ(readFileText(list), *expected) << c.what;
        }
        EXPECT_EQ(q.asked.size(), c.questions) << c.what;
        EXPECT_TRUE(leftovers(folder).empty()) << c.what;
    }
}

TEST(AddCertificateToList, ReplaceQuestionNamesBothCertificates) {
    ScriptedQuestions q;
    q.replace = {false};
    const std::string folder = scratchFolder();
    ASSERT_TRUE(writeFileText(folder + "LIST.cel", issue(1, 0, 7)));
    ASSERT_EQ(addCertificateToList(folder + "LIST.cel", issue(1, 0, 8), q, kNow), 110);
    NotaryCertificate c;
    // Parses the older certificate to get the two ids, which depend on the test keys, for the
    // expected text.
    parseCertificate(issue(1, 0, 7), c, kNow);
    ASSERT_EQ(q.asked.size(), 1u);
    // Serials 7 and 8 give dates one second apart, which shows that each half of the question uses
    // its own certificate.
    EXPECT_EQ(q.asked[0], "Your signature: " + c.keyId + "\n" +
                              "is already notarized by the SAME notary:\n" + "  Notary 0\n" +
                              "  (Signed by: " + c.notaryId + ".)\n" +
                              "  (Serial No: 7   On date: May 13, 2014 16:53:27 GMT)\n" +
                              "Do you want to replace the old certificate with the new one?:\n" +
                              "  (Serial No: 8   On date: May 13, 2014 16:53:28 GMT)\n");
}

TEST(AddCertificateToList, FileFailuresLeaveTheListAlone) {
    const std::string a1 = issue(1, 0, 1), a1new = issue(1, 0, 2), b1 = issue(1, 2, 3);
    // failWrite: the write that fails (1 = the first), 0 none.
    struct Case {
        const char* what;
        std::optional<std::string> list;
        std::string added;
        int failWrite;
        bool failOpenList;
        bool failReplace;
        int expected;
    } cases[] = {
        {"writing a new list", std::nullopt, a1, 1, false, false, -5},
        {"writing the new one in place", a1 + b1, a1new, 1, false, false, -6},
        {"copying an old entry", a1, b1, 1, false, false, -7},
        {"appending the new one", a1, b1, 2, false, false, -8},
        {"opening the list", a1, b1, 0, true, false, -3},
        {"replacing the list", a1, b1, 0, false, true, -10},
        {"creating a new list", std::nullopt, a1, 0, false, true, -3},
    };
    for (const Case& c : cases) {
        const std::string folder = scratchFolder();
        const std::string list = folder + "LIST.cel";
        if (c.list) {
            ASSERT_TRUE(writeFileText(list, *c.list));
        }
        int writes = 0;
        CertificateListFiles files;
        files.write = [&](FILE* f, const std::string& text) {
            // The counter is raised before the comparison, so it starts at 1 and a failWrite of 0
            // never matches.
            if (++writes == c.failWrite) return -20;
            return std::fputs(text.c_str(), f) < 0 ? -20 : 0;
        };
        if (c.failOpenList) {
            files.open = [&](const std::string& path, const char* mode) -> FILE* {
                // Refuses the list itself and opens other paths as usual, so the failure is tied
                // to reading the old list.
                return path == list ? nullptr : std::fopen(path.c_str(), mode);
            };
        }
        if (c.failReplace)
            files.replace = [](const std::string&, const std::string&) { return false; };
        ScriptedQuestions q;
        // Used by the in-place row alone; the others bring a different notary or have no list, so
        // nothing is asked.
        q.replace = {true};
        EXPECT_EQ(addCertificateToList(list, c.added, q, kNow, files), c.expected) << c.what;
        // Covers both kinds of row: an old list is still there, and a new one has not been half
        // created.
        EXPECT_EQ(platform::fileExists(list), c.list.has_value()) << c.what;
        if (c.list) {
            EXPECT_EQ(readFileText(list), *c.list) << c.what;
        }
        EXPECT_TRUE(leftovers(folder).empty()) << c.what;
    }
    ScriptedQuestions q;
    // The folder is missing, so not even a new list can be started; this has its own code, apart
    // from the -3 and -5 above.
    EXPECT_EQ(addCertificateToList(scratchFolder() + "missing" +
                                       std::string(1, platform::pathSeparator()) + "LIST.cel",
                                   a1, q, kNow),
              -2);
}

TEST(AddCertificateToList, SignatureExists) {
    const std::string folder = scratchFolder();
    // The content is arbitrary: a file named after the id with .key is enough to count as a
    // signature.
    ASSERT_TRUE(writeFileText(folder + "ABCD.key", "k"));
    EXPECT_TRUE(signatureExists(folder, "ABCD"));
    EXPECT_FALSE(signatureExists(folder, "ABCE"));
}
