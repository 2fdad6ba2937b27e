/*
 * Reads certificate lists from disk and writes signer information files, checking result codes and
 * exact contents. A list is a plain file of certificate blocks beside the key file, and
 * readCertificateList collects records until the end or the first bad block, while
 * certificateListNotarizes condenses the same file to yes or no. The signer information tests
 * compare the whole written file, because the two forms differ just in how they treat blanks and
 * the end of the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "certs/certificate_list.h"
#include "certs/signer_information.h"
#include "platform/paths.h"
#include "tests/certs/certificate_issuer.h"
#include "tests/certs/test_keys.h"
#include "tests/support/scratch.h"

using testcerts::testKey;

namespace {

// The serial number goes into the notary's name too, so certificates with different serials differ
// in visible text. The other values are fixed.
std::string certificateFor(const SignatureKey& subject, const SignatureKey& notary,
                           uint32_t serial) {
    std::string issuedBy = " Notary ";
    issuedBy += std::to_string(serial);
    return testcerts::certificateFor(subject, notary, serial, issuedBy, " Alice", "Certified.\r\n",
                                     1450000000);
}

}  // namespace

TEST(CertificateList, ReadingRule) {
    const std::string one = certificateFor(testKey(1), testKey(0), 1);
    const std::string two = certificateFor(testKey(1), testKey(2), 2);
    std::string damaged = two;
    // Changes one letter without changing the length: the block can still be read in full, but its
    // signature no longer matches.
    damaged[damaged.find("Certified")] = 'c';
    // Records read before a bad block are kept, so the changed and the cut-off list both yield 1.
    // Such a list still does not notarize, and neither does an empty one, although that counts as
    // usable.
    struct Case {
        const char* what;
        const char* content;  // nullptr: no file
        std::string bytes;
        int expected;
        size_t records;
        bool notarizes;
    } cases[] = {
        {"two certificates", "", one + two, kListUsable, 2, true},
        {"no list", nullptr, "", kListMissing, 0, false},
        {"empty list", "", "", kListUsable, 0, false},
        {"second changed", "", one + damaged, kListInvalidEntry, 1, false},
        {"last block cut off", "", one + two.substr(0, two.size() / 2), kListUnreadable, 1, false},
        {"mail text around", "", "Subject: x\r\n" + one + "bye\r\n", kListUsable, 1, true},
    };
    for (const Case& c : cases) {
        std::string path = scratchFolder() + "ABCD.cel";
        // The "no list" row needs the file to be absent; an empty file gives a different result
        // code.
        if (c.content != nullptr) writeFileText(path, c.bytes);
        std::vector<NotaryCertificate> records;
        EXPECT_EQ(readCertificateList(path, records, 1500000000), c.expected) << c.what;
        EXPECT_EQ(records.size(), c.records) << c.what;
        EXPECT_EQ(certificateListNotarizes(path), c.notarizes) << c.what;
    }
}

TEST(CertificateList, ListPathBesideTheKeyFile) {
    EXPECT_EQ(certificateListPathFor("sigs/ABCD-EFGH.key"), "sigs/ABCD-EFGH.cel");
    // The extension is replaced whatever its case, and the new one is lower case.
    EXPECT_EQ(certificateListPathFor("x.KEY"), "x.cel");
}

TEST(SignerInformation, BothForms) {
    const std::string head =
        "-----Signer Information (Not notarized)-----V.1.0-----\r\nName:Al\r\n";
    const std::string end = "-----End Signer Information-----\r\n";
    // The windowed form drops blanks after the last line, ends with one empty line and writes
    // "(none)" for text that is empty or all blank. The console form takes the text as it stands
    // and adds CR LF, so empty text leaves just an empty line.
    struct Case {
        std::string other;
        SignerInformationForm form;
        std::string expected;
    } cases[] = {
        {"Main St. 1\r\nTown\r\n\r\n \t", SignerInformationForm::Windowed,
         head + "Main St. 1\r\nTown\r\n\r\n" + end},
        {"", SignerInformationForm::Windowed, head + "(none)\r\n\r\n" + end},
        {"  \r\n", SignerInformationForm::Windowed, head + "(none)\r\n\r\n" + end},
        {"Main St. 1\r\nTown\r\n\r\n", SignerInformationForm::Console,
         head + "Main St. 1\r\nTown\r\n\r\n\r\n" + end},
        {"", SignerInformationForm::Console, head + "\r\n" + end},
    };
    for (const Case& c : cases) {
        std::string path = scratchFolder() + "XYL1223.nci";
        EXPECT_EQ(writeSignerInformation(path, "Al", c.other, c.form), kSignerInformationWritten);
        EXPECT_EQ(readFileText(path), c.expected);
        EXPECT_TRUE(fileExists(path));
    }
}

TEST(SignerInformation, Failures) {
    // The folder "none" is not created, so the file can't be opened for writing and nothing may
    // appear under that name.
    std::string missingFolder = scratchFolder() + "none" + platform::pathSeparator() + "x.nci";
    EXPECT_EQ(writeSignerInformation(missingFolder, "Al", "x"), kSignerInformationCannotCreate);
    EXPECT_FALSE(fileExists(missingFolder));
    EXPECT_FALSE(fileExists(scratchFolder()));  // a folder is not a file
#ifndef _WIN32
    // A device that takes no data stands in for a full disk.
    EXPECT_EQ(writeSignerInformation("/dev/full", "Al", "x"), kSignerInformationShortWrite);
#endif
}
