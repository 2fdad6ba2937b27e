// The pieces of the directory that read outside text or make it: form decoding, the ID entry
// record, the confirmation numbers and the mail.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include <set>

#include "idserver/id_entry_reader.h"
#include "idservice/confirmation_numbers.h"
#include "idservice/mail_message.h"
#include "idservice/mailer.h"
#include "idservice/notary_key.h"
#include "crypto/pass_phrase.h"
#include "keystore/key_file.h"
#include "tests/certs/test_keys.h"
#include "tests/idservice/submissions.h"
#include "tests/support/scratch.h"

namespace {

TEST(FormDecode, UndoesTheSignersEncodingAndRefusesAnythingElse) {
    std::string all;
    // The counter is an int because an unsigned char would wrap at 255 and never end the loop. All
    // 256 byte values are covered, the zero byte included.
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    std::string encoded, decoded;
    ASSERT_GT(formEncode(all, encoded), 0);
    ASSERT_TRUE(formDecode(encoded, decoded));
    EXPECT_EQ(decoded, all);
    // Marks such as - . _ ~ * stand for themselves, hex digits may be lower case and a plus is a
    // space, so the closing "%2b+" decodes to a plus and then a space.
    EXPECT_TRUE(formDecode("a-b.c_d~e*f%2b+", decoded));
    EXPECT_EQ(decoded, "a-b.c_d~e*f+ ");
    // One broken rule per entry: a raw space, a raw line break, a percent sign with no digit, with
    // one digit or with a non-hex digit, the separators & and =, and unescaped bytes above ASCII.
    for (const char* bad : {"a b", "a\r\nb", "%", "%4", "%G0", "a&b", "a=b", "\xC3\xA9"}) {
        EXPECT_FALSE(formDecode(bad, decoded)) << bad;
        // A refusal leaves no partial text behind, not even the good "a" that comes before the bad
        // character.
        EXPECT_TRUE(decoded.empty());
    }
}

TEST(SubmissionBody, NeedsTheActionDigitAndTheLineEnd) {
    IdAction action;
    std::string request;
    // The first line carries the action digit and an empty data field. The encoded request starts
    // only after the line end, where %2D becomes a hyphen.
    EXPECT_EQ(readSubmissionBody("Action=2&data=\r\nA%2DB", action, request), kBodyOk);
    EXPECT_EQ(action, IdAction::Revoke);
    EXPECT_EQ(request, "A-B");
    // A digit that names no action has its own status, apart from a missing digit or a missing
    // line end.
    EXPECT_EQ(readSubmissionBody("Action=3&data=\r\nA", action, request), kBodyBadAction);
    EXPECT_EQ(readSubmissionBody("Action=1&data=A", action, request), kBodyNoAction);
    EXPECT_EQ(readSubmissionBody("data=\r\nA", action, request), kBodyNoAction);
    // The head is good here, so the raw space in the request alone decides the status.
    EXPECT_EQ(readSubmissionBody("Action=1&data=\r\nA B", action, request), kBodyNotEncoded);
}

TEST(IdEntryRecordReader, ReadsWhatTheDialogWritesForEveryAction) {
    IdEntryFields f = idtest::sampleFields();
    // A value with a line break in it must come back as one field, not be taken for the start of
    // another row.
    f.comments = "line one\r\nline two";
    f.fax = "";
    for (IdAction a : {IdAction::Add, IdAction::Confirm, IdAction::Revoke}) {
        IdEntryRecord r;
        // The code is passed for each action, but only a CONFIRM record carries it, so the other
        // two must read back an empty one.
        ASSERT_TRUE(readIdEntryRecord(idEntryRecord(f, a, "0123456789ABCDEF"), r));
        EXPECT_EQ(r.action, a);
        EXPECT_EQ(r.confirmationCode, a == IdAction::Confirm ? "0123456789ABCDEF" : "");
        EXPECT_EQ(r.fields.address, f.address);
        EXPECT_EQ(r.fields.signedFiles, f.signedFiles);
        EXPECT_EQ(r.fields.comments, f.comments);
        EXPECT_EQ(r.fields.contactEmail, f.contactEmail);
        EXPECT_EQ(r.fields.fax, "");
    }
    IdEntryFields empty;
    IdEntryRecord r;
    // Empty values are allowed: a row must be present but need not hold anything.
    EXPECT_TRUE(readIdEntryRecord(idEntryRecord(empty, IdAction::Add, ""), r));
}

TEST(IdEntryRecordReader, RefusesRowsMissingDoubledOrMoved) {
    const std::string good = idEntryRecord(idtest::sampleFields(), IdAction::Add, "");
    // Changes the first occurrence only. The text in from must occur in the good record, since
    // replace throws when find returns npos; "$Fax: \r\n" matches because the sample fields leave
    // the fax empty.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // In order: a row missing, a row doubled, a name row in the middle of the address, a section
    // heading missing, an unknown action, the last two characters cut off, rows after the end, and
    // a doubled contact mail row.
    const std::string cases[] = {
        edited("$Fax: \r\n", ""),
        edited("$Tel: ", "$Tel: 1\r\n$Tel: "),
        edited("$Address:\r\n", "$Address:\r\n$Name: Eve\r\n"),
        edited("#Contact Information#\r\n", ""),
        edited("$Action: ADD", "$Action: DELETE"),
        good.substr(0, good.size() - 2),
        good + "$Comments:\r\nagain\r\n",
        edited("$C_Email: ", "$C_Email: a@b.c\r\n$C_Email: "),
    };
    for (const std::string& c : cases) {
        IdEntryRecord r;
        EXPECT_FALSE(readIdEntryRecord(c, r)) << testing::PrintToString(c);
    }
}

TEST(ConfirmationNumbers, PassTheSignersCheckAndDoNotRepeat) {
    struct Constants {
        int64_t modulus, residue;
    };
    // The edges of the arithmetic: modulus 1 allows only residue 0, 7 with 6 uses the largest
    // residue, and 4294967311 is just above 2^32, so 32-bit arithmetic would fail.
    for (Constants c : {Constants{1000003, 271828}, Constants{1, 0}, Constants{7, 6},
                        Constants{4294967311LL, 4294967310LL}}) {
        std::set<std::string> seen;
        for (int i = 0; i < 300; ++i) {
            std::string first, second;
            ASSERT_TRUE(issueConfirmationNumbers(c.modulus, c.residue, first, second));
            // The check works on copies, so first and second keep the issued text for the failure
            // message and the set.
            std::string a = first, b = second;
            ASSERT_EQ(checkConfirmationNumbers(a, b, c.modulus, c.residue), ConfirmationCheck::Ok)
                << first << " " << second << " mod " << c.modulus;
            // insert reports false when the same pair was already issued under these constants.
            EXPECT_TRUE(seen.insert(first + second).second);
        }
    }
    std::string first, second;
    // A remainder modulo 10 is at most 9, so no numbers could meet residue 10 and the call must
    // refuse.
    EXPECT_FALSE(issueConfirmationNumbers(10, 10, first, second));
}

TEST(ConfirmationNumbers, CodesCompareWhole) {
    EXPECT_TRUE(sameCode("0123456789ABCDEF", "0123456789ABCDEF"));
    EXPECT_FALSE(sameCode("0123456789ABCDEF", "0123456789ABCDEE"));
    // A matching prefix is not enough; the lengths must agree as well.
    EXPECT_FALSE(sameCode("0123456789ABCDEF", "0123456789ABCDE"));
    EXPECT_FALSE(sameCode("", "0"));
}

TEST(Mail, NoOutsideTextReachesAHeaderLine) {
    std::string text;
    MailMessage m{"idserver@brantoval.example", "ann@example.com", "Confirmation numbers",
                  "Conf. #1: 0A1B2C3D\r\nConf. #2: 00000042\r\nÆrø = fine \r\n"};
    ASSERT_TRUE(composeMail(m, 1700000000, text));
    EXPECT_NE(text.find("\r\nTo: ann@example.com\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\nConf. #1: 0A1B2C3D\r\nConf. #2: 00000042\r\n"), std::string::npos);
    // Quoted-printable: the two UTF-8 bytes of each Nordic letter are escaped, the equals sign
    // becomes =3D, and the space before the line end becomes =20 so that it is not lost on the
    // way.
    EXPECT_NE(text.find("=C3=86r=C3=B8 =3D fine=20\r\n"), std::string::npos) << text;
    for (const char* to : {"ann@example.com\r\nBcc: x@example.com", "a@b.c, d@e.f", "Ann <a@b.c>",
                           "no-at-sign", "@example.com", "a@", "a@@b", ""}) {
        // Only the recipient differs from the message accepted above, so the refusal can have no
        // other cause.
        MailMessage bad = m;
        bad.to = to;
        EXPECT_FALSE(composeMail(bad, 0, text)) << to;
        EXPECT_TRUE(text.empty());
    }
    MailMessage badSubject = m;
    badSubject.subject = "Hi\r\nBcc: x@example.com";
    EXPECT_FALSE(composeMail(badSubject, 0, text));
}

TEST(Outbox, OneFinishedFileAMessage) {
    const std::string folder = scratchFolder();
    auto outbox = makeOutboxMailer(folder);
    ASSERT_TRUE(outbox->send("a@b.c", "d@e.f", "Subject: one\r\n\r\nbody\r\n"));
    ASSERT_TRUE(outbox->send("a@b.c", "d@e.f", "Subject: two\r\n\r\nbody\r\n"));
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] != '.') names.push_back(e->d_name);
        // A name with .tmp in it would be a message still being written, which a reader of the
        // folder could pick up half done.
        EXPECT_EQ(std::string(e->d_name).find(".tmp"), std::string::npos);
    }
    closedir(d);
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& n : names) EXPECT_EQ(n.substr(n.size() - 4), ".eml");
    // A folder that does not exist makes send fail; the outbox does not create it.
    EXPECT_FALSE(makeOutboxMailer(folder + "missing")->send("a@b.c", "d@e.f", "x"));
}

TEST(NotaryKey, UnlocksOnlyWithAPassFileNoOneElseReads) {
    const std::string folder = scratchFolder();
    const SignatureKey& notary = testcerts::testKey(5);
    uint8_t des[8];
    passPhraseKey("notary phrase", des, nullptr);
    FILE* f = std::fopen((folder + "notary.key").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(writePrivateKeyFile(notary, des, f), kKeyFileOk);
    // Closing flushes the key to disk before loadNotaryKey opens the file by name.
    std::fclose(f);
    const std::string pass = folder + "notary.pass";
    // The phrase that locked the key has no line end, so the loader must drop the one in the file.
    ASSERT_TRUE(writeFileText(pass, "notary phrase\n"));
    SignatureKey key{};
    std::string error;
    chmod(pass.c_str(), 0644);
    EXPECT_FALSE(loadNotaryKey(folder + "notary.key", pass, key, error));
    EXPECT_NE(error.find("read by others"), std::string::npos) << error;
    chmod(pass.c_str(), 0600);
    ASSERT_TRUE(loadNotaryKey(folder + "notary.key", pass, key, error)) << error;
    EXPECT_EQ(std::memcmp(key.modulus, notary.modulus, sizeof key.modulus), 0);
    ASSERT_TRUE(writeFileText(pass, "wrong phrase\n"));
    // The mode is set again so that the wrong phrase, not the file's permissions, is what gets
    // refused.
    chmod(pass.c_str(), 0600);
    EXPECT_FALSE(loadNotaryKey(folder + "notary.key", pass, key, error));
    EXPECT_NE(error.find("does not unlock"), std::string::npos) << error;
}

}  // namespace
