// The directory's rules on each store: every action, every refusal, retries. The same cases run on
// SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <functional>

#include "certs/notarization_request.h"
#include "crypto/pass_phrase.h"
#include "idservice/directory.h"
#include "idservice/lookup_pages.h"
#include "tests/certs/test_keys.h"
#include "tests/idservice/directory_fixture.h"

namespace {

using namespace idtest;

// Runs each case once for each backend name given at the end, with a new store, mailer and
// Directory every time. The members are public because the bodies of the refusal cases are lambdas
// outside the class that reach in for the mail and for add.
class DirectoryCases : public testing::TestWithParam<std::string> {
  public:
    void SetUp() override {
        std::string reason;
        store = openTestStore(GetParam(), reason);
        // A skip in SetUp also keeps the test body from running, so no case sees a null store.
        if (!store) GTEST_SKIP() << reason;
        // The clock reads now through this, so a test moves the directory's time just by setting
        // the member.
        directory =
            std::make_unique<Directory>(*store, mailer, DirectoryPolicy(), [this] { return now; });
    }

    Reply post(const SignatureKey& key, SubmissionParts parts) {
        return directory->submit(formBody(key, parts));
    }
    // The date is the one signed into the request. The defaults of add, confirm and revoke are
    // kNow, kNow + 1 and kNow + 2, because a request older than the newest one accepted is
    // refused.
    Reply add(const SignatureKey& key, const std::string& owner = "Ann Owner",
              int32_t date = kNow) {
        SubmissionParts p;
        p.fields = sampleFields(owner);
        p.date = date;
        return post(key, p);
    }
    Reply confirm(const SignatureKey& key, const std::string& code, int32_t date = kNow + 1) {
        SubmissionParts p;
        p.action = IdAction::Confirm;
        p.fields = sampleFields();
        p.code = code;
        p.date = date;
        return post(key, p);
    }
    Reply revoke(const SignatureKey& key, int32_t date = kNow + 2) {
        SubmissionParts p;
        p.action = IdAction::Revoke;
        p.fields = sampleFields();
        p.date = date;
        return post(key, p);
    }
    // The code of the numbers in the last mail.
    std::string lastCode(const SignatureKey& key) {
        std::string first, second;
        // Without a mail, or without both numbers in it, the code is empty, and a confirm made
        // with it fails in the calling test.
        if (mailer.sent.empty() || !numbersInMail(mailer.sent.back().text, first, second)) {
            return "";
        }
        return codeFor(signatureIdOfKey(key), first, second);
    }
    // The status of find is dropped, so this also serves for IDs that have no entry yet, as in the
    // refusal cases.
    Entry entryOf(const SignatureKey& key) {
        Entry e;
        store->find(signatureIdOfKey(key), e);
        return e;
    }

    std::unique_ptr<EntryStore> store;
    RecordingMailer mailer;
    // Declared after the store and the mailer it is built on, so it is destroyed before them.
    std::unique_ptr<Directory> directory;
    // Later than the default dates of all three requests.
    int64_t now = kNow + 5;
};

const SignatureKey& key(int n) { return testcerts::testKey(n); }

SubmissionParts parts(IdAction action, const IdEntryFields& fields, const std::string& code = "",
                      int32_t date = kNow) {
    SubmissionParts p;
    p.action = action;
    p.fields = fields;
    p.code = code;
    p.date = date;
    return p;
}

// The whole path of an entry: ADD stores it as pending and mails two numbers, the code made from
// those and the ID goes back in a CONFIRM, and only then does the entry become public.
TEST_P(DirectoryCases, AddMailsNumbersThatPassTheSignersCheckAndConfirmPublishes) {
    Reply r = add(key(0));
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_NE(r.text.find("contact@example.com"), std::string::npos);
    ASSERT_EQ(mailer.sent.size(), 1u);
    EXPECT_EQ(mailer.sent[0].to, "contact@example.com");
    std::string first, second;
    ASSERT_TRUE(numbersInMail(mailer.sent[0].text, first, second)) << mailer.sent[0].text;
    EXPECT_EQ(r.text.find(first), std::string::npos) << "the reply must not carry the numbers";
    // The directory was built with a default policy too, so these are the modulus and residue it
    // made the numbers for.
    DirectoryPolicy policy;
    EXPECT_EQ(checkConfirmationNumbers(first, second, policy.confirmModulus, policy.confirmResidue),
              ConfirmationCheck::Ok);
    EXPECT_FALSE(isPublic(entryOf(key(0)))) << "pending entries are not shown";

    r = confirm(key(0), codeFor(signatureIdOfKey(key(0)), first, second));
    ASSERT_EQ(r.status, 200) << r.text;
    Entry e = entryOf(key(0));
    EXPECT_TRUE(isPublic(e));
    EXPECT_EQ(e.state, EntryState::Confirmed);
    EXPECT_EQ(e.published.name, "Ann Owner");
    EXPECT_EQ(e.published.signedFiles, sampleFields().signedFiles);
    EXPECT_EQ(e.validTo, key(0).validTo);
}

// The same bytes are sent twice, as by a client whose reply was lost. The second ADD must keep the
// first numbers, or the code from the mail already delivered would stop working.
TEST_P(DirectoryCases, RetriesGetTheSameAnswerWithoutASecondMail) {
    SubmissionParts p;
    p.fields = sampleFields();
    const std::string body = formBody(key(0), p);
    ASSERT_EQ(directory->submit(body).status, 200);
    std::string code = lastCode(key(0));
    ASSERT_EQ(directory->submit(body).status, 200);
    EXPECT_EQ(mailer.sent.size(), 1u);
    EXPECT_EQ(lastCode(key(0)), code);

    SubmissionParts c;
    c.action = IdAction::Confirm;
    c.fields = sampleFields();
    c.code = code;
    c.date = kNow + 1;
    const std::string confirmBody = formBody(key(0), c);
    ASSERT_EQ(directory->submit(confirmBody).status, 200);
    EXPECT_EQ(directory->submit(confirmBody).status, 200) << "a confirm retried after its reply "
                                                             "was lost";
    ASSERT_EQ(revoke(key(0)).status, 200);
    // This is a new request with a later date, not a repeated one, and it still gets 200.
    EXPECT_EQ(revoke(key(0), kNow + 3).status, 200) << "revoking again says it is revoked";
}

// add signs the same fields and date each time, so the second call is a retry. The directory must
// remember that the mail is still owed: the retry sends it, and a third call sends nothing more.
TEST_P(DirectoryCases, AMailThatFailsIsSentByTheRetry) {
    mailer.failing = true;
    EXPECT_EQ(add(key(0)).status, 503);
    mailer.failing = false;
    EXPECT_EQ(add(key(0)).status, 200);
    EXPECT_EQ(mailer.sent.size(), 1u);
    EXPECT_EQ(add(key(0)).status, 200);
    EXPECT_EQ(mailer.sent.size(), 1u);
}

// An ADD for a confirmed entry waits beside the published record, so lookups go on showing the old
// name until the new numbers are confirmed.
TEST_P(DirectoryCases, AnUpdateKeepsThePublicRecordUntilConfirmed) {
    ASSERT_EQ(add(key(0)).status, 200);
    ASSERT_EQ(confirm(key(0), lastCode(key(0))).status, 200);
    ASSERT_EQ(add(key(0), "Ann Changed", kNow + 10).status, 200);
    EXPECT_EQ(entryOf(key(0)).published.name, "Ann Owner");
    ASSERT_EQ(confirm(key(0), lastCode(key(0)), kNow + 11).status, 200);
    EXPECT_EQ(entryOf(key(0)).published.name, "Ann Changed");
}

// Each try carries a later date, kNow + 1 to kNow + 5, so none is refused as old or taken for a
// retry. The 403 answers become 409 once the five tries are used up, and a new ADD brings new
// numbers and new tries.
TEST_P(DirectoryCases, FiveWrongTriesThenNewNumbersAreNeeded) {
    ASSERT_EQ(add(key(0)).status, 200);
    const std::string good = lastCode(key(0));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(confirm(key(0), "0123456789ABCDEF", kNow + 1 + i).status, 403) << "try " << i;
    }
    Reply sixth = confirm(key(0), good, kNow + 6);
    EXPECT_EQ(sixth.status, 409) << "the sixth try fails even with the right code";
    EXPECT_NE(sixth.text.find("Add/Update"), std::string::npos);
    ASSERT_EQ(add(key(0), "Ann Owner", kNow + 7).status, 200);
    EXPECT_NE(lastCode(key(0)), good);
    EXPECT_EQ(confirm(key(0), lastCode(key(0)), kNow + 8).status, 200);
}

TEST_P(DirectoryCases, RevokeIsFinal) {
    ASSERT_EQ(add(key(0)).status, 200);
    ASSERT_EQ(confirm(key(0), lastCode(key(0))).status, 200);
    // Moved far from the request's date of kNow + 2, so the check on revokedAt shows that the
    // directory's clock is stored and not the signed date.
    now = kNow + 100;
    ASSERT_EQ(revoke(key(0)).status, 200);
    Entry e = entryOf(key(0));
    EXPECT_EQ(e.state, EntryState::Revoked);
    EXPECT_EQ(e.revokedAt, kNow + 100);
    // These dates are newer than all before them, so the 409 comes from the revoked state and not
    // from the age of the request.
    EXPECT_EQ(add(key(0), "Ann Owner", kNow + 200).status, 409);
    EXPECT_EQ(confirm(key(0), lastCode(key(0)), kNow + 201).status, 409);
    std::vector<RevokedId> ids;
    ASSERT_EQ(store->revoked(ids), StoreStatus::Ok);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0].id, signatureIdOfKey(key(0)));
}

// Signs a request whose texts were changed by edit before signing, for records the dialog would
// never write.
std::string signedBody(const SignatureKey& k, IdAction action,
                       const std::function<void(NotarizationRequestTexts&, std::string&)>& edit) {
    // Fills the texts from the same default parts as an ordinary request, so the edit is the only
    // difference.
    SubmissionParts p;
    p.action = action;
    p.fields = sampleFields();
    NotarizationRequestTexts texts;
    texts.notaryName = p.notaryName;
    texts.notaryMailbox = p.notaryMailbox;
    texts.requesterName = texts.certifiedName = p.fields.ownerName;
    texts.certificateEmail = p.fields.contactEmail;
    texts.otherInformation = idEntryOtherInformation(p.fields);
    texts.extraInformation = idEntryRecord(p.fields, action, "");
    std::string id = signatureIdOfKey(k);
    // The edit comes before signing, so the signature is good and a refusal must come from the
    // contents.
    edit(texts, id);
    uint8_t des[8], check[8];
    passPhraseKey("secret", des, check);
    std::string request;
    buildNotarizationRequest(k, id.c_str(), kNow, texts, check, request);
    return formBodyOfRequest(action, request);
}

// body is a function and not a text because some bodies need the numbers from the mail that the
// prepared ADD sent, or add an entry of their own.
struct Refusal {
    const char* name;
    bool prepareAdd;  // an ADD of key 0 first
    int status;
    std::function<std::string(DirectoryCases&)> body;
};

class DirectoryRefusals : public DirectoryCases {
  public:
    // Replaces the first match only and returns the text unchanged when there is none. Static, so
    // that lambdas without a capture can call it.
    static std::string replace(std::string text, const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }
};

TEST_P(DirectoryRefusals, EachRefusalLeavesTheEntryAsItWas) {
    // The key ended at kNow - 100 and the request is dated kNow - 200, while it was still good.
    // The refusal therefore rests on the directory's clock and not on the signed date.
    const SignatureKey& expired = testcerts::testKey(3, 946684800, kNow - 100);
    const std::vector<Refusal> cases = {
        {"bad signature", false, 403,
         [](DirectoryCases&) {
             SubmissionParts p;
             p.fields = sampleFields();
             // Changed after signing, so the signature no longer fits the text.
             return formBodyOfRequest(IdAction::Add,
                                      replace(requestText(key(0), p), "Name:Ann", "Name:Bob"));
         }},
        {"expired key", false, 403,
         [&](DirectoryCases&) {
             SubmissionParts p;
             p.fields = sampleFields();
             p.date = kNow - 200;
             return formBody(expired, p);
         }},
        {"wrong notary", false, 403,
         [](DirectoryCases&) {
             SubmissionParts p;
             p.fields = sampleFields();
             p.notaryName = "Another Notary";
             return formBody(key(0), p);
         }},
        {"wrong notary mailbox", false, 403,
         [](DirectoryCases&) {
             SubmissionParts p;
             p.fields = sampleFields();
             p.notaryMailbox = "someone@example.com";
             return formBody(key(0), p);
         }},
        {"wrong Action digit", false, 400,
         [](DirectoryCases&) {
             SubmissionParts p;
             p.fields = sampleFields();
             // The signed record says ADD while the form around it says revoke; the two must
             // agree.
             return formBodyOfRequest(IdAction::Revoke, requestText(key(0), p));
         }},
        {"wrong code", true, 403,
         [](DirectoryCases&) {
             return formBody(
                 key(0), parts(IdAction::Confirm, sampleFields(), "0000000000000000", kNow + 1));
         }},
        {"numbers for another ID", true, 403,
         [](DirectoryCases& t) {
             // The numbers are read before key 1 is added, because that ADD puts its own mail
             // last. Key 1 then has numbers waiting, and the code fails only because it was made
             // for the ID of key 0.
             std::string first, second;
             numbersInMail(t.mailer.sent.back().text, first, second);
             EXPECT_EQ(t.add(key(1)).status, 200);
             return formBody(key(1),
                             parts(IdAction::Confirm, sampleFields(),
                                   codeFor(signatureIdOfKey(key(0)), first, second), kNow + 1));
         }},
        {"confirm without numbers", false, 409,
         [](DirectoryCases&) {
             return formBody(key(0),
                             parts(IdAction::Confirm, sampleFields(), "0000000000000000", kNow));
         }},
        {"replayed older ADD", true, 409,
         [](DirectoryCases&) {
             // The prepared ADD is dated kNow, so this one is a minute older than the newest
             // accepted.
             return formBody(key(0), parts(IdAction::Add, sampleFields("Old Name"), "", kNow - 60));
         }},
        {"REVOKE of an unknown ID", false, 409,
         [](DirectoryCases&) { return formBody(key(0), parts(IdAction::Revoke, sampleFields())); }},
        {"CR LF in the contact e-mail", false, 400,
         [](DirectoryCases&) {
             IdEntryFields f = sampleFields();
             // Copied into a mail header, this value would start a Bcc line of its own.
             f.contactEmail = "contact@example.com\r\nBcc: all@example.com";
             return formBody(key(0), parts(IdAction::Add, f));
         }},
        {"two addresses as the contact e-mail", false, 400,
         [](DirectoryCases&) {
             IdEntryFields f = sampleFields();
             f.contactEmail = "a@example.com, b@example.com";
             return formBody(key(0), parts(IdAction::Add, f));
         }},
        {"an ID of another key", false, 403,
         [](DirectoryCases&) {
             return signedBody(
                 key(0), IdAction::Add,
                 [](NotarizationRequestTexts&, std::string& id) { id = signatureIdOfKey(key(1)); });
         }},
        {"a record row missing", false, 400,
         [](DirectoryCases&) {
             return signedBody(
                 key(0), IdAction::Add, [](NotarizationRequestTexts& t, std::string&) {
                     t.extraInformation = replace(t.extraInformation, "$Fax: \r\n", "");
                 });
         }},
        {"a record row doubled", false, 400,
         [](DirectoryCases&) {
             return signedBody(key(0), IdAction::Add,
                               [](NotarizationRequestTexts& t, std::string&) {
                                   // Puts a row "$Tel: 1" in front of the real one, so the label
                                   // occurs twice.
                                   t.extraInformation =
                                       replace(t.extraInformation, "$Tel: ", "$Tel: 1\r\n$Tel: ");
                               });
         }},
        {"a body without Action=", false, 400,
         [](DirectoryCases&) {
             return std::string("data=\r\n") +
                    formBody(key(0), parts(IdAction::Add, sampleFields()));
         }},
        {"data that is not form-encoded", false, 400,
         [](DirectoryCases&) {
             SubmissionParts p;
             p.fields = sampleFields();
             return "Action=0&data=\r\n" + requestText(key(0), p);
         }},
        {"two requests in one body", false, 400,
         [](DirectoryCases&) {
             SubmissionParts p;
             p.fields = sampleFields();
             return formBodyOfRequest(IdAction::Add,
                                      requestText(key(0), p) + requestText(key(0), p));
         }},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        // A new store for each case keeps one case's entries out of the next, and the directory is
        // rebuilt on it before anything is submitted.
        store = openTestStore(GetParam(), reason);
        mailer.sent.clear();
        directory =
            std::make_unique<Directory>(*store, mailer, DirectoryPolicy(), [this] { return now; });
        if (c.prepareAdd) {
            ASSERT_EQ(add(key(0)).status, 200);
        }
        // The body is made before the entry and the mails are noted, because making it can itself
        // add an entry and send a mail.
        const std::string body = c.body(*this);
        const Entry before = entryOf(key(0));
        const size_t mails = mailer.sent.size();
        Reply r = directory->submit(body);
        EXPECT_EQ(r.status, c.status) << r.text;
        EXPECT_FALSE(r.text.empty());
        const Entry after = entryOf(key(0));
        // Chosen fields are compared and not the whole entry: a wrong code has to leave some
        // trace, or the limit of five tries could not work.
        EXPECT_EQ(after.state, before.state);
        EXPECT_EQ(after.newestDate, before.newestDate);
        EXPECT_EQ(after.published.name, before.published.name);
        EXPECT_EQ(after.first, before.first);
        EXPECT_EQ(mailer.sent.size(), mails);
    }
}

TEST_P(DirectoryRefusals, ARequestCutAtEveryLineIsUnreadable) {
    SubmissionParts p;
    p.fields = sampleFields();
    const std::string request = requestText(key(0), p);
    // Each cut keeps its CR LF, so the last line left is whole and only the missing rest can give
    // it away. The loop relies on the request ending in CR LF: in "a\r\nb\r\n" the cut at 1 is
    // submitted, and the next find gives 4, where 4 + 2 equals the size and the loop stops before
    // the full text.
    for (size_t at = request.find("\r\n"); at + 2 < request.size();
         at = request.find("\r\n", at + 2)) {
        Reply r = directory->submit(formBodyOfRequest(IdAction::Add, request.substr(0, at + 2)));
        ASSERT_EQ(r.status, 400) << "cut after " << at;
    }
    EXPECT_TRUE(mailer.sent.empty());
}

// A derived fixture does not take over the TEST_P cases of its base, so each class needs its own
// line here.
INSTANTIATE_TEST_SUITE_P(Stores, DirectoryCases, testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Stores, DirectoryRefusals, testing::Values("sqlite", "postgresql"));

}  // namespace
