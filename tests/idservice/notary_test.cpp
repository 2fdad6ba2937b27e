// The directory's notary on each store: what it issues, when, and never for whom.
#include <gtest/gtest.h>

#include <set>

#include "certs/notary_certificate.h"
#include "idserver/id_entry.h"
#include "idservice/directory.h"
#include "tests/certs/test_keys.h"
#include "tests/idservice/directory_fixture.h"

namespace {

using namespace idtest;

const SignatureKey& key(int n) { return testcerts::testKey(n); }
// Number 9 is kept for the notary; the entries in these tests use lower numbers, so no subject
// shares the notary's key.
const SignatureKey& notaryKey() { return testcerts::testKey(9); }

// Runs each test against the store named by the parameter. A test calls open first to choose the
// issue policy, then registers keys through the directory and checks both the stored entry and the
// recorded mail.
class NotaryCases : public testing::TestWithParam<std::string> {
  public:
    void SetUp() override {
        std::string reason;
        store = openTestStore(GetParam(), reason);
        // A skip in SetUp also keeps the test body from running, so the tests can use store
        // without a null check.
        if (!store) GTEST_SKIP() << reason;
    }

    void open(IssuePolicy issue) {
        DirectoryPolicy policy;
        policy.issue = issue;
        // The clock reads now through this at each call, so a test can move time forward after the
        // directory is built.
        directory = std::make_unique<Directory>(
            *store, mailer, policy, [this] { return now; }, &notaryKey());
    }

    // ADD and CONFIRM with the numbers mailed; the CONFIRM's reply.
    Reply register_(const SignatureKey& k, const std::string& owner = "Ann Owner") {
        SubmissionParts p;
        p.fields = sampleFields(owner);
        Reply r = directory->submit(formBody(k, p));
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a Reply.
        EXPECT_EQ(r.status, 200) << r.text;
        std::string first, second;
        // The ADD has just sent its mail, so the last one recorded holds the two numbers.
        EXPECT_TRUE(numbersInMail(mailer.sent.back().text, first, second));
        return confirm(k, codeFor(signatureIdOfKey(k), first, second), owner);
    }
    Reply confirm(const SignatureKey& k, const std::string& code, const std::string& owner) {
        SubmissionParts p;
        p.action = IdAction::Confirm;
        p.fields = sampleFields(owner);
        p.code = code;
        // Dated after kNow but before the kNow + 2 of the revocation test, so a key's requests
        // follow each other in time.
        p.date = kNow + 1;
        // The exact body is kept so that a test can send the same CONFIRM again, as a client does
        // when it saw no reply.
        lastConfirm = formBody(k, p);
        return directory->submit(lastConfirm);
    }
    Entry entryOf(const SignatureKey& k) {
        // Read from the store on each call, so a test sees what was saved and can compare it with
        // an entry read earlier.
        Entry e;
        store->find(signatureIdOfKey(k), e);
        return e;
    }
    // The mails that carry a certificate.
    std::vector<SentMail> certificateMails() {
        std::vector<SentMail> found;
        for (const SentMail& m : mailer.sent) {
            // The confirmation numbers go through the same mailer, so the certificate's heading
            // line is what tells the two kinds of mail apart.
            if (m.text.find("-----Quorvane: Digital Certificate-----") != std::string::npos) {
                found.push_back(m);
            }
        }
        return found;
    }

    std::unique_ptr<EntryStore> store;
    RecordingMailer mailer;
    // Declared after store and mailer, which it works on, so it is destroyed before them.
    std::unique_ptr<Directory> directory;
    std::string lastConfirm;
    // Later than the CONFIRM's date of kNow + 1. expectCertifies expects this same time as the
    // issue date, so a test that moves now before issuing cannot use that helper unchanged.
    int64_t now = kNow + 5;
};

// The certificate verifies with the notary's key and certifies exactly this request.
void expectCertifies(const std::string& certificate, const SignatureKey& subject,
                     const std::string& owner) {
    NotaryCertificate c;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(parseCertificate(certificate, c, kNow + 5), kCertificateValid) << certificate;
    EXPECT_EQ(c.version, 1);
    EXPECT_TRUE(std::equal(c.notaryModulus, c.notaryModulus + 32, notaryKey().modulus));
    EXPECT_EQ(c.notaryValidTo, notaryKey().validTo);
    EXPECT_TRUE(std::equal(c.keyModulus, c.keyModulus + 32, subject.modulus));
    EXPECT_EQ(c.keyId, signatureIdOfKey(subject));
    EXPECT_EQ(c.keyValidFrom, subject.validFrom);
    EXPECT_EQ(c.keyValidTo, subject.validTo);
    // The certificate is valid exactly as long as the key it certifies, not as long as the
    // notary's key.
    EXPECT_EQ(c.certValidFrom, subject.validFrom);
    EXPECT_EQ(c.certValidTo, subject.validTo);
    EXPECT_EQ(c.issuedTo, owner);
    EXPECT_EQ(c.issuedBy, kDefaultNotaryName);
    std::string statement = idEntryOtherInformation(sampleFields(owner));
    // The statement in a certificate ends with a line break, so one is added here when the entry's
    // text lacks it.
    if (statement.empty() || statement.back() != '\n') statement += "\r\n";
    EXPECT_EQ(c.statement, statement);
    EXPECT_EQ(c.issueDate, kNow + 5);
    EXPECT_NE(c.serialNumber, 0u);
}

TEST_P(NotaryCases, ConfirmedPolicyIssuesOnceAndMailsTheCertificate) {
    open(IssuePolicy::Confirmed);
    Reply r = register_(key(0));
    ASSERT_EQ(r.status, 200) << r.text;
    Entry e = entryOf(key(0));
    ASSERT_EQ(e.certificateState, CertificateState::Issued);
    EXPECT_TRUE(e.certificateMailed);
    expectCertifies(e.certificate, key(0), "Ann Owner");

    ASSERT_EQ(certificateMails().size(), 1u);
    EXPECT_EQ(certificateMails()[0].to, "contact@example.com");
    EXPECT_NE(certificateMails()[0].text.find(e.certificate), std::string::npos);

    // The same bytes again still get a 200, but the stored certificate stays as it was and no
    // second mail goes out.
    r = directory->submit(lastConfirm);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(entryOf(key(0)).certificate, e.certificate) << "a retried CONFIRM issues nothing";
    EXPECT_EQ(certificateMails().size(), 1u);
}

TEST_P(NotaryCases, AFailedCertificateMailIsSentByTheRetriedConfirm) {
    open(IssuePolicy::Confirmed);
    SubmissionParts p;
    p.fields = sampleFields();
    // The steps of register_ are spelled out because the mailer may fail only after the numbers
    // have been mailed; otherwise there would be no code to confirm with.
    ASSERT_EQ(directory->submit(formBody(key(0), p)).status, 200);
    std::string first, second;
    ASSERT_TRUE(numbersInMail(mailer.sent.back().text, first, second));
    mailer.failing = true;
    // A mail that fails does not fail the CONFIRM: the certificate is already issued and stored,
    // and only certificateMailed stays false.
    ASSERT_EQ(confirm(key(0), codeFor(signatureIdOfKey(key(0)), first, second), "Ann Owner").status,
              200);
    Entry e = entryOf(key(0));
    EXPECT_EQ(e.certificateState, CertificateState::Issued);
    EXPECT_FALSE(e.certificateMailed);
    mailer.failing = false;
    ASSERT_EQ(directory->submit(lastConfirm).status, 200);
    ASSERT_EQ(certificateMails().size(), 1u);
    // The retry mails the stored certificate instead of issuing a new one, so the text is
    // unchanged.
    EXPECT_EQ(entryOf(key(0)).certificate, e.certificate);
    EXPECT_TRUE(entryOf(key(0)).certificateMailed);
}

TEST_P(NotaryCases, SerialsDifferAcrossEntries) {
    open(IssuePolicy::Confirmed);
    std::set<int64_t> serials;
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(register_(key(n), "Owner " + std::to_string(n)).status, 200);
        Entry e = entryOf(key(n));
        NotaryCertificate c;
        ASSERT_EQ(parseCertificate(e.certificate, c, now), kCertificateValid);
        // The certificate holds the serial unsigned and the entry holds it signed, hence the cast
        // before comparing.
        EXPECT_EQ(static_cast<int64_t>(c.serialNumber), e.certificateSerial);
        serials.insert(e.certificateSerial);
    }
    EXPECT_EQ(serials.size(), 3u);
}

TEST_P(NotaryCases, ReviewIssuesOnlyOnApproveAndRejectSendsNothing) {
    open(IssuePolicy::Review);
    ASSERT_EQ(register_(key(0), "Ann Owner").status, 200);
    ASSERT_EQ(register_(key(1), "Bob Owner").status, 200);
    EXPECT_TRUE(certificateMails().empty());
    // Under review a good CONFIRM only puts the entry in the queue; the certificate waits for an
    // operator.
    EXPECT_EQ(entryOf(key(0)).certificateState, CertificateState::Queued);
    std::vector<std::string> queued;
    ASSERT_EQ(store->queued(queued), StoreStatus::Ok);
    EXPECT_EQ(queued.size(), 2u);

    OperatorResult approved = directory->approve(signatureIdOfKey(key(0)));
    ASSERT_TRUE(approved.ok) << approved.message;
    ASSERT_EQ(certificateMails().size(), 1u);
    expectCertifies(entryOf(key(0)).certificate, key(0), "Ann Owner");
    EXPECT_FALSE(directory->approve(signatureIdOfKey(key(0))).ok) << "approved once only";

    OperatorResult rejected = directory->reject(signatureIdOfKey(key(1)));
    ASSERT_TRUE(rejected.ok) << rejected.message;
    EXPECT_EQ(entryOf(key(1)).certificateState, CertificateState::Rejected);
    // A rejection is final: a later approve cannot bring the entry back.
    EXPECT_FALSE(directory->approve(signatureIdOfKey(key(1))).ok);
    EXPECT_EQ(certificateMails().size(), 1u);
    // The vector still holds the two earlier ids, so the store must replace its contents, not
    // append to them.
    ASSERT_EQ(store->queued(queued), StoreStatus::Ok);
    EXPECT_TRUE(queued.empty());
}

TEST_P(NotaryCases, NoCertificateForARevokedOrExpiredKeyOrAnUnknownId) {
    open(IssuePolicy::Review);
    // Valid until kNow + 100, so the key is good when it is registered at kNow + 5 and has expired
    // once the clock moves to kNow + 200.
    const SignatureKey& shortLived = testcerts::testKey(3, 946684800, kNow + 100);
    ASSERT_EQ(register_(shortLived).status, 200);
    ASSERT_EQ(register_(key(1)).status, 200);
    SubmissionParts p;
    p.action = IdAction::Revoke;
    p.fields = sampleFields();
    p.date = kNow + 2;
    // The revocation carries no confirmation code; the request made with the key is enough.
    ASSERT_EQ(directory->submit(formBody(key(1), p)).status, 200);

    now = kNow + 200;
    OperatorResult expired = directory->approve(signatureIdOfKey(shortLived));
    EXPECT_FALSE(expired.ok);
    EXPECT_NE(expired.message.find("expired"), std::string::npos) << expired.message;
    EXPECT_FALSE(directory->approve(signatureIdOfKey(key(1))).ok);
    // Looks like an id but belongs to no key registered here, so the answer must be about the
    // missing entry.
    OperatorResult unknown = directory->approve("0123456789ABCDEF0123456789ABCDEF");
    EXPECT_FALSE(unknown.ok);
    EXPECT_NE(unknown.message.find("no entry"), std::string::npos) << unknown.message;
    EXPECT_FALSE(directory->reject("0123456789ABCDEF0123456789ABCDEF").ok);
    EXPECT_TRUE(certificateMails().empty());
    EXPECT_NE(entryOf(shortLived).certificateState, CertificateState::Issued);
    EXPECT_NE(entryOf(key(1)).certificateState, CertificateState::Issued);
}

TEST_P(NotaryCases, WithoutAPolicyNothingIsIssued) {
    open(IssuePolicy::None);
    ASSERT_EQ(register_(key(0)).status, 200);
    // The registration itself succeeds; without an issue policy the entry is not even queued.
    EXPECT_EQ(entryOf(key(0)).certificateState, CertificateState::None);
    EXPECT_TRUE(certificateMails().empty());
}

// Each name is passed to openTestStore, so every case runs once per store, or is skipped where
// that store cannot be opened.
INSTANTIATE_TEST_SUITE_P(Stores, NotaryCases, testing::Values("sqlite", "postgresql"));

}  // namespace
