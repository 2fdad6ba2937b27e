/*
 * Drives the signer's steps window, signing window, serial number dialog and certificate viewer as
 * plain models: the tests call their methods directly and read back their public fields. A
 * scripted Ui plays the user, so answers, folders, pass phrases and dialog scripts must be queued
 * before the call that asks for them; an empty queue cancels a dialog, picker or prompt. The
 * windows share the test's settings object and write choices back into it. Key and certificate
 * files go into a scratch signature folder before a window opens and reads them.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "signer/signing_window.h"
#include "signer/steps_window.h"
#include "signer/viewers.h"
#include "signing/serial_number.h"
#include "tests/certs/certificate_issuer.h"
#include "tests/certs/test_keys.h"
#include "tests/signer/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

namespace {

using ui::Answer;
using C = SigningControl;

// The signature folder does not exist yet, so opening the window has to create it together with
// its "revoked" subfolder. With no key there the window steers the user to generating one; a key
// file then moves the default to step 3.
TEST(StepsWindowTest, AppearanceFollowsOnlyTheKeyFileName) {
    ui::ScriptedUi ui;
    AppSettings s = testSettings(scratchFolder());
    s.SigFolder += p("new|");
    StepsWindow w(ui, s);
    ASSERT_TRUE(w.open());
    EXPECT_TRUE(platform::folderExists(s.SigFolder + "revoked"));
    EXPECT_EQ(w.step3Label, "Create\n  ZIP\n Files");
    EXPECT_FALSE(w.submitEnabled);
    EXPECT_FALSE(w.addNotarizationEnabled);
    EXPECT_EQ(w.defaultControl, StepsControl::Generate);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "begins with". The rest of the text stays free to change.
    EXPECT_EQ(w.instructionText.rfind("Since you do not have a digital signature", 0), 0u);

    // Ten bytes that are no usable key are enough: the steps window must not judge the content,
    // which is left to the signing window.
    ASSERT_TRUE(writeFileText(s.SigFolder + "damaged.key", "0123456789"));
    // The texts are recomputed on request, so the new file shows only after this call.
    w.updateStepTexts();
    EXPECT_EQ(w.step3Label, "Create\nSigned\n Files");
    EXPECT_TRUE(w.submitEnabled);
    EXPECT_TRUE(w.addNotarizationEnabled);
    EXPECT_EQ(w.defaultControl, StepsControl::Step3);
    EXPECT_EQ(w.instructionText.rfind("Now you have a digital signature", 0), 0u);
}

TEST(StepsWindowTest, AbandonedFolderEndsTheProgram) {
    ui::ScriptedUi ui;
    std::string root = scratchFolder();
    AppSettings s = testSettings(root);
    // A plain file sits where a parent folder of the signature folder would have to be, so
    // creating that folder must fail on any platform.
    ASSERT_TRUE(writeFileText(root + "file", "x"));
    s.SigFolder = root + p("file|sig|");
    // Queued before opening, because the question comes up inside open(). Without it the script
    // would give the message's first button instead of Cancel.
    ui.answer(Answer::Cancel);
    StepsWindow w(ui, s);
    EXPECT_FALSE(w.open());
    EXPECT_EQ(w.result, StepsResult::Exit);
}

TEST(StepsWindowTest, WindowLoopAlternatesUntilExit) {
    ui::ScriptedUi ui;
    AppSettings s = testSettings(scratchFolder());
    // Builds the script for one showing of the steps window. The result is captured by value
    // because the script runs later, inside runWindowLoop, when this call's parameter is gone.
    auto steps = [](StepsResult r) {
        return [r](ui::DialogModel& m) {
            // A cast to a reference throws if another kind of window comes up, so a wrong order
            // fails here and not only in the final comparison.
            auto& w = dynamic_cast<StepsWindow&>(m);
            w.open();
            if (r == StepsResult::OpenSigningWindow)
                w.step3Pressed();
            else
                w.exitPressed();
            // The loop goes on to the signing window although the script returns false, so the
            // user's choice travels through the window's own state and not through this return
            // value.
            return false;
        };
    };
    ui.onDialog(steps(StepsResult::OpenSigningWindow));
    ui.onDialog([](ui::DialogModel& m) {
        dynamic_cast<SigningWindow&>(m).open();
        return false;
    });
    ui.onDialog(steps(StepsResult::Exit));
    runWindowLoop(ui, s);
    // Three showings prove both turns: step 3 leads to the signing window, and closing that one
    // leads back to the steps window, where Exit ends the loop.
    EXPECT_EQ(ui.dialogKinds, (std::vector<std::string>{"Steps", "Signing", "Steps"}));
}

// Gives each signing window test its own scratch folder, settings and scripted user. Windows are
// made inside the test bodies, so they are gone before the settings and Ui they refer to.
class SigningWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        root = scratchFolder();
        s = testSettings(root);
        start = platform::currentDirectory();
    }
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow, even when an assertion ended this one early.
    void TearDown() override { platform::setCurrentDirectory(start); }

    // Collects the enabled controls by walking the enumeration from 0 up to Count. The result is
    // in enumeration order, so expected lists must be written in that order too, or the comparison
    // fails.
    std::vector<C> enabledControls(const SigningWindow& w) {
        std::vector<C> on;
        for (int c = 0; c < static_cast<int>(C::Count); ++c) {
            if (w.enabled(static_cast<C>(c))) on.push_back(static_cast<C>(c));
        }
        return on;
    }

    std::string root, start;
    AppSettings s;
    ui::ScriptedUi ui;
};

TEST_F(SigningWindowTest, SignatureStatesAndEnabledControls) {
    // What stays available without a usable signature: choosing another one, making an ordinary
    // ZIP, and the general controls.
    const std::vector<C> always = {C::UseAnother, C::SetSerial,   C::Change,
                                   C::Help,       C::OrdinaryZip, C::BrowseAdd,
                                   C::Exit,       C::Files,       C::Recurse};
    // A usable but unnotarized signature adds five controls to that list: the unnotarized
    // information, signed ZIP, self-extractor, self-installer and signing other files. Viewing
    // certificates is not among them.
    std::vector<C> unnotarized = {C::UseAnother,    C::Unnotarized, C::SetSerial, C::Change,
                                  C::Help,          C::OrdinaryZip, C::SignedZip, C::SelfExtractor,
                                  C::SelfInstaller, C::SignOther,   C::BrowseAdd, C::Exit,
                                  C::Files,         C::Recurse};
    {  // no key file at all
        SigningWindow w(ui, s);
        w.open();
        // With no key name to go by, the path shrinks to the signature folder plus the bare
        // extension, and the error text quotes that same path.
        EXPECT_EQ(s.DefZIPKeyFile, s.SigFolder + ".key");
        EXPECT_EQ(w.signatureText.rfind(
                      "ERROR! - Cannot open signature file:\n" + s.SigFolder + ".key\n", 0),
                  0u);
        EXPECT_EQ(enabledControls(w), always);
        EXPECT_EQ(w.defaultControl, C::OrdinaryZip);
    }
    {  // a damaged key file, named in another folder: re-based onto the signature folder
        ASSERT_TRUE(writeFileText(s.SigFolder + "bad.key", "0123456789"));
        // The folder part is deliberately wrong. Only "bad.key" may survive, joined to the
        // signature folder, and the corrected path must also land in the settings.
        s.DefZIPKeyFile = p("|elsewhere|bad.key");
        SigningWindow w(ui, s);
        w.open();
        EXPECT_EQ(s.DefZIPKeyFile, s.SigFolder + "bad.key");
        EXPECT_EQ(w.signatureText.rfind("The following signature file is corrupted:\n", 0), 0u);
        EXPECT_EQ(enabledControls(w), always);
    }
    // From here on a well-formed key exists. Its file is named after its ID, so the ID alone leads
    // to both the .key file and the .cel certificate list.
    std::string id = writeTestKey(s.SigFolder, 1);
    s.DefZIPKeyFile = s.SigFolder + id + ".key";
    {  // unnotarized
        SigningWindow w(ui, s);
        w.open();
        EXPECT_EQ(
            w.signatureText,
            "ID = " + id + "\nValid: Jan 01, 2000 00:00:00 - Jan 01, 2030 00:00:00 GMT\n" +
                "Signature is NOT notarized. You may click \"Unnotarized Information\" button "
                "to see the unnotarized information attached to your signature.");
        EXPECT_EQ(enabledControls(w), unnotarized);
        EXPECT_EQ(w.defaultControl, C::SignedZip);
        // While work is running just Help and Exit stay enabled; Exit is the user's way to ask for
        // an abort.
        w.enableSigningControls(false);
        EXPECT_EQ(enabledControls(w), (std::vector<C>{C::Help, C::Exit}));
    }
    // Lists that cannot make the signature notarized: empty, and a damaged block.
    for (const char* list : {"",
                             "-----Quorvane: Digital Certificate-----\r\nnot a certificate\r\n"
                             "-----End of Digital Certificate-----\r\n"}) {
        ASSERT_TRUE(writeFileText(s.SigFolder + id + ".cel", list));
        SigningWindow w(ui, s);
        w.open();
        // A bad list costs the notarization but not the signature: the key stays usable, and the
        // enabled controls are the same as with no list at all.
        EXPECT_NE(
            w.signatureText.find("Error reading notary certificate. The signature can only be "
                                 "used as \"Not Notarized\".\n"),
            std::string::npos);
        EXPECT_TRUE(w.signatureUsable);
        EXPECT_FALSE(w.signatureNotarized);
        EXPECT_EQ(enabledControls(w), unnotarized);
    }
    EXPECT_TRUE(ui.messages.empty());  // the signature's state is never a message box
}

TEST_F(SigningWindowTest, OpeningStateAndChange) {
    s.SerialNumber = 77;
    s.RecurseSubdir = 0;
    s.DefZIPCurDir = root;
    SigningWindow w(ui, s);
    // Set so that the later folder change has something to clear; file names chosen under the old
    // default folder would not fit the new one.
    w.filesText = "a.txt";
    w.open();
    EXPECT_EQ(w.serialText, "77");
    EXPECT_FALSE(w.recurse);
    EXPECT_EQ(w.folderText, root);
    // The window remembers the directory the process was in when it opened, which SetUp recorded
    // independently.
    EXPECT_EQ(w.startDirectory, start);

    ASSERT_TRUE(platform::createFolder(root + "other"));
    // One folder is queued for two calls. The first call takes it, and the second finds the queue
    // empty and is therefore a cancelled picker.
    ui.answerFolder(root + p("other|"));
    w.changeDefaultFolder();
    EXPECT_EQ(ui.folderPickers.back(), "Select Default Folder for Files to be Compressed|" + root);
    EXPECT_EQ(w.folderText, root + p("other|"));
    EXPECT_EQ(s.DefZIPCurDir, root + p("other|"));
    EXPECT_EQ(w.defaultFolder, root + p("other|"));
    EXPECT_EQ(w.filesText, "");
    w.changeDefaultFolder();  // cancelled: nothing changes
    EXPECT_EQ(s.DefZIPCurDir, root + p("other|"));
}

// Fields holding only blanks count as empty: three spaces give no address block, and a space with
// a tab gives no fax. Phone and fax share one line, two spaces apart, so "555" and "556" become
// "Phone: 555  Fax: 556" and either one alone stands without padding.
TEST_F(SigningWindowTest, SignerInformationFromTheFormSettings) {
    struct {
        const char *address, *phone, *fax, *email, *web, *expected;
    } cases[] = {
        {"   ", "555", "556", "", "", "Phone: 555  Fax: 556\r\n"},
        {"1 Road", "555", " \t", "a@b", "w",
         "Address:\r\n1 Road\r\nPhone: 555\r\nEmail: a@b\r\nWeb: w\r\n"},
        {"", "", "556", "", "", "Fax: 556\r\n"},
        {"", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        s.DefYourname = "Ann";
        s.DefAddress = c.address;
        s.DefPhone = c.phone;
        s.DefFax = c.fax;
        s.DefEmail = c.email;
        s.DefWebpage = c.web;
        SigningWindow w(ui, s);
        w.composeSignerInfo();
        EXPECT_EQ(s.UnnotaName, "Ann");
        EXPECT_EQ(s.UnnotaXinfo, c.expected) << c.address << "|" << c.phone;
    }
}

TEST_F(SigningWindowTest, PassPhraseAskedOncePerWindowAndSignature) {
    std::string id = writeTestKey(s.SigFolder, 2, "right");
    s.DefZIPKeyFile = s.SigFolder + id + ".key";
    SigningWindow w(ui, s);
    w.open();
    SignatureKey key;
    // Both phrases are queued up front because the retry happens inside a single call: the wrong
    // one brings a message and a second prompt, and the right one ends the loop.
    ui.answerPassPhrase("wrong");
    ui.answerPassPhrase("right");
    ASSERT_TRUE(w.openCurrentSignature(key));
    // Comparing with the record made from the same seed shows that the secret part was really
    // decoded, not merely that the call reported success.
    EXPECT_EQ(key.modulus[0], testKeyRecord(2, 946684800, 1893456000).modulus[0]);
    ASSERT_EQ(ui.passPhrasePrompts.size(), 2u);
    EXPECT_EQ(ui.passPhrasePrompts[0], "Please enter pass phrase for signature:\nID=" + id);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Pass phrase not correct. Please try again.");
    EXPECT_EQ(ui.messages[0].title, "Pass phrase not correct");

    EXPECT_TRUE(w.openCurrentSignature(key));  // cached
    EXPECT_EQ(ui.passPhrasePrompts.size(), 2u);

    // Choosing the same signature again forgets the cached key.
    ui.onDialog([](ui::DialogModel&) { return true; });
    w.useAnotherSignature();
    EXPECT_FALSE(w.passPhraseKnown);
    EXPECT_FALSE(w.openCurrentSignature(key));  // prompt cancelled
    EXPECT_EQ(ui.passPhrasePrompts.size(), 3u);
    // A cancelled prompt must leave the window ready for another try, not stuck with its signing
    // controls disabled.
    EXPECT_TRUE(w.enabled(C::SignedZip));
    EXPECT_TRUE(w.enabled(C::UseAnother));
}

TEST_F(SigningWindowTest, OpenCurrentSignatureFailures) {
    std::string id = writeTestKey(s.SigFolder, 3, "pw");
    s.DefZIPKeyFile = s.SigFolder + id + ".key";
    SigningWindow w(ui, s);
    w.open();
    // Puts the window into the state of a running check. The failing open must undo both parts,
    // enabling the controls and clearing the checking flag, or the user could not go on.
    w.enableSigningControls(false);
    w.checking = true;
    platform::deleteFile(s.DefZIPKeyFile);
    SignatureKey key;
    EXPECT_FALSE(w.openCurrentSignature(key));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error Opening Signature File");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_TRUE(w.enabled(C::SignedZip));
    EXPECT_FALSE(w.checking);

    // A file cut short after its clear part was read: the read error, and no retry.
    std::vector<uint8_t> bytes(100, 0);
    ASSERT_TRUE(writeFileBytes(s.DefZIPKeyFile, bytes));
    ui.answerPassPhrase("pw");
    EXPECT_FALSE(w.openCurrentSignature(key));
    EXPECT_EQ(ui.messages.back().text, "Error reading signature file!");
    EXPECT_EQ(ui.messages.back().title, "Signature file read error");
}

TEST_F(SigningWindowTest, ExitAndBackgroundClickAskWhileBusy) {
    SigningWindow w(ui, s);
    w.open();
    int zipAborts = 0, checkAborts = 0;
    w.abortZip = [&] { ++zipAborts; };
    w.abortCheck = [&] { ++checkAborts; };
    // With nothing running, exit is granted at once and without a question.
    EXPECT_TRUE(w.exitRequested());
    EXPECT_TRUE(ui.messages.empty());

    // The flags are set by hand to stand for running work. Answering No refuses the exit and must
    // not leave an abort request behind.
    w.zipping = true;
    ui.answer(Answer::No);
    EXPECT_FALSE(w.exitRequested());
    EXPECT_EQ(ui.messages.back().text,
              "I am still busy Zipping up the files... Do you want to abort the process?");
    EXPECT_EQ(ui.messages.back().title, "Abort Operation?");
    EXPECT_EQ(ui.messages.back().defaultButton, 1);
    EXPECT_FALSE(w.abortRequested);

    // Zipping is still set, so two questions follow and two answers are needed. Each Yes calls its
    // own abort function once.
    w.checking = true;
    ui.answer(Answer::Yes);
    ui.answer(Answer::Yes);
    EXPECT_TRUE(w.exitRequested());
    EXPECT_TRUE(w.abortRequested);
    EXPECT_EQ(zipAborts, 1);
    EXPECT_EQ(checkAborts, 1);

    ui.messages.clear();
    // The first answer goes to the zipping question and the second to the checking one, so the
    // check is aborted a second time although the zipping is left alone.
    ui.answer(Answer::No);
    ui.answer(Answer::Yes);
    w.backgroundClicked();  // each question on its own
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(checkAborts, 2);
}

// The accepted range is 1 to 2147483647, the largest signed 32-bit value. Blanks around a number
// are allowed. Whole numbers outside the range, even one too long for 64 bits, get the range
// message, while empty text, a lone minus sign or trailing letters get the "not an integer"
// message.
TEST_F(SigningWindowTest, SerialNumberDialogBounds) {
    struct {
        const char* text;
        bool ok;
        const char* message;
    } cases[] = {
        {"2147483647", true, ""},
        {" 5 ", true, ""},
        {"0", false, "Please enter an integer between 1 and 2147483647."},
        {"-3", false, "Please enter an integer between 1 and 2147483647."},
        {"2147483648", false, "Please enter an integer between 1 and 2147483647."},
        {"99999999999999999999", false, "Please enter an integer between 1 and 2147483647."},
        {"", false, "Please enter an integer."},
        {"12a", false, "Please enter an integer."},
        {"-", false, "Please enter an integer."},
    };
    for (const auto& c : cases) {
        SerialNumberDialog d(ui, 9);
        EXPECT_EQ(d.text, "9");
        d.text = c.text;
        // The message list grows over all cases, so the check is for exactly one message more than
        // before this case.
        size_t before = ui.messages.size();
        EXPECT_EQ(d.accept(), c.ok) << c.text;
        if (!c.ok) {
            ASSERT_EQ(ui.messages.size(), before + 1) << c.text;
            EXPECT_EQ(ui.messages.back().text, c.message) << c.text;
        }
    }
    SigningWindow w(ui, s);
    w.open();
    ui.onDialog([](ui::DialogModel& m) {
        auto& d = dynamic_cast<SerialNumberDialog&>(m);
        d.text = "123";
        return d.accept();
    });
    w.setSerialNumber();
    EXPECT_EQ(s.SerialNumber, 123);
    EXPECT_EQ(w.serialText, "123");
    // The number has to reach the stored settings as well as the ones in memory.
    EXPECT_EQ(storedSerialNumber(0), 123);  // the console signer goes on from it
    w.setSerialNumber();                    // cancelled
    EXPECT_EQ(s.SerialNumber, 123);
}

// Makes a certificate whose texts and serial number depend on n, so a test can tell which one is
// shown: n = 2 gives "KEY-2", "Notary 2" and serial 1002. The times are seconds since 1970, for
// the start of 2000 and of 2030 in GMT.
NotaryCertificate certificate(int n) {
    NotaryCertificate c;
    c.keyId = "KEY-" + std::to_string(n);
    c.issuedBy = "Notary " + std::to_string(n);
    c.notaryId = "NOTARY-ID";
    c.serialNumber = 1000u + static_cast<uint32_t>(n);
    c.issueDate = 946684800;
    c.certValidFrom = 946684800;
    c.certValidTo = 1893456000;
    c.notaryValidFrom = 946684800;
    c.notaryValidTo = 1893456000;
    c.statement = "Certificate <SERIALNUM> issued <ISSUEDATE>.";
    return c;
}

// The index counts from 0 but headings count from 1, so index 2 is "#3". The focus goes to Next
// only while there is a next certificate.
TEST(CertificateViewerTest, PagingFocusAndFields) {
    ui::ScriptedUi ui;
    std::vector<NotaryCertificate> one = {certificate(1)};
    CertificateViewer single(ui, one);
    single.show(0);
    EXPECT_FALSE(single.previousEnabled);
    EXPECT_FALSE(single.nextEnabled);
    EXPECT_FALSE(single.focusOnNext);
    EXPECT_EQ(single.title, "Notary Certificate #1 for Signature: ID = KEY-1");
    EXPECT_EQ(single.heading, "Notary Certificate #1");
    EXPECT_EQ(single.serialNumber, "1001");
    EXPECT_EQ(single.onDate, "Jan 01, 2000 00:00:00 GMT");
    EXPECT_EQ(single.certificateValidity, "Jan 01, 2000 00:00:00 -- Jan 01, 2030 00:00:00 GMT");
    EXPECT_EQ(single.issuerIdAndValidity,
              "NOTARY-ID    Jan 01, 2000 00:00:00 -- Jan 01, 2030 00:00:00 GMT");
    // The viewer fills in the placeholders, so the marker must be gone and the certificate's own
    // number must stand in the statement.
    EXPECT_EQ(single.statement.find("<SERIALNUM>"), std::string::npos);
    EXPECT_NE(single.statement.find("1001"), std::string::npos);

    std::vector<NotaryCertificate> three = {certificate(1), certificate(2), certificate(3)};
    CertificateViewer v(ui, three);
    v.show(0);
    EXPECT_TRUE(v.focusOnNext);
    v.next();
    EXPECT_EQ(v.heading, "Notary Certificate #2");
    EXPECT_TRUE(v.previousEnabled && v.nextEnabled);
    v.next();
    EXPECT_EQ(v.title, "Notary Certificate #3 for Signature: ID = KEY-3");
    EXPECT_FALSE(v.nextEnabled);
    EXPECT_FALSE(v.focusOnNext);
    // Going on from the last certificate changes nothing: the index stays 2 and does not wrap to
    // 0.
    v.next();
    EXPECT_EQ(v.index, 2);
    v.previous();
    EXPECT_EQ(v.heading, "Notary Certificate #2");
    EXPECT_EQ(v.issuedBy, "Notary 2");
}

}  // namespace

namespace {

// A certificate list for the key file of seed, issued by a real notary key.
std::string certificateList(uint32_t seed, int count, bool breakSecond) {
    SignatureKey subject = testKeyRecord(seed, 946684800, 1893456000);
    std::string list;
    for (int i = 0; i < count; ++i) {
        testcerts::CertificateRequest r;
        r.issuedBy = "Test Notary " + std::to_string(i + 1);
        r.issuedTo = "Ann";
        r.statement = "Serial <SERIALNUM>, issued <ISSUEDATE>.";
        std::copy(subject.modulus, subject.modulus + 32, r.subjectModulus);
        r.subjectValidFrom = r.certValidFrom = subject.validFrom;
        r.subjectValidTo = r.certValidTo = subject.validTo;
        r.serialNumber = 500u + static_cast<uint32_t>(i);
        r.issueDate = 1000000000;
        std::string block = testcerts::issueCertificate(r, testcerts::testKey(i));
        // "Issued to:" is ten characters long, so this turns "Ann" into "Bnn". The change comes
        // after issuing, so the signed content no longer matches its signature.
        if (breakSecond && i == 1) block[block.find("Issued to:Ann") + 10] = 'B';
        list += block;
    }
    return list;
}

TEST_F(SigningWindowTest, NotarizedByAListOfCertificates) {
    std::string id = writeTestKey(s.SigFolder, 8);
    s.DefZIPKeyFile = s.SigFolder + id + ".key";
    ASSERT_TRUE(writeFileText(s.SigFolder + id + ".cel", certificateList(8, 2, false)));
    {
        SigningWindow w(ui, s);
        w.open();
        EXPECT_TRUE(w.signatureNotarized);
        ASSERT_EQ(w.certificates.size(), 2u);
        EXPECT_EQ(w.certificates[1].issuedBy, "Test Notary 2");
        EXPECT_NE(w.signatureText.find("The signature is notarized by 2 digital certificates.\n"
                                       "Click \"View Notary Certificate\" button for details."),
                  std::string::npos);
        EXPECT_TRUE(w.enabled(C::ViewCertificates));
        EXPECT_FALSE(w.enabled(C::Unnotarized));
        ui.onDialog([](ui::DialogModel& m) {
            auto& v = dynamic_cast<CertificateViewer&>(m);
            // The first certificate has serial 500 and an issue time of 1000000000 seconds, which
            // is this date in GMT. The viewer also ends the statement with a line break.
            EXPECT_EQ(v.statement, "Serial 500, issued Sep 09, 2001 01:46:40 GMT.\r\n");
            return true;
        });
        w.viewCertificates();
        EXPECT_EQ(ui.dialogKinds.back(), "CertificateViewer");
    }
    // The first certificate is still intact, yet one damaged block takes the notarization from the
    // whole signature.
    ASSERT_TRUE(writeFileText(s.SigFolder + id + ".cel", certificateList(8, 2, true)));
    SigningWindow w(ui, s);
    w.open();
    EXPECT_FALSE(w.signatureNotarized);
    EXPECT_NE(w.signatureText.find("Error reading notary certificate."), std::string::npos);
    EXPECT_FALSE(w.enabled(C::ViewCertificates));
    EXPECT_TRUE(w.enabled(C::Unnotarized));
}

}  // namespace
