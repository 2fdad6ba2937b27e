/*
 * Drives addNotarization with a scripted Ui: a mail file is picked, the preview is answered, and
 * the signature's .cel list is compared byte for byte with what should be in it. The fixture
 * supplies a signature folder holding one key file, and certificateFor makes certificates that fit
 * that key or a foreign one. Message titles, default buttons and the unchanged list are checked
 * for the ways the operation can be refused or cancelled.
 */
#include <gtest/gtest.h>

#include "certs/certificate_list_update.h"
#include "platform/files.h"
#include "signer/add_notarization.h"
#include "signer/notarization_preview.h"
#include "signer/signing_window.h"
#include "tests/certs/certificate_issuer.h"
#include "tests/certs/test_keys.h"
#include "tests/signer/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

namespace {

using ui::Answer;

// A certificate for the key file of seed, issued by test notary key n.
std::string certificateFor(uint32_t seed, int notary, uint32_t serial) {
    // The two times equal the defaults of writeTestKey. A signature ID is computed from the
    // modulus and the validity together, so with other times the certificate would name an ID that
    // has no key file in the folder.
    std::string issuedBy = "Test Notary ";
    issuedBy += std::to_string(notary);
    return testcerts::certificateFor(testKeyRecord(seed, 946684800, 1893456000),
                                     testcerts::testKey(notary), serial, issuedBy, "Ann",
                                     "Serial <SERIALNUM>.", 1000000000);
}

class AddNotarizationTest : public testing::Test {
  protected:
    void SetUp() override {
        root = scratchFolder();
        s = testSettings(root);
        s.DefAddNotaryDir = root;
        id = writeTestKey(s.SigFolder, 3);
    }
    // The user picks the file holding text and answers the preview with ok.
    void pick(const std::string& text, bool ok = true) {
        // Queues the answers for one call of addNotarization. If that call stops before the
        // preview, the dialog handler is left over, which is why the refusal loop starts each case
        // with a new ScriptedUi.
        writeFileText(root + "mail.txt", text);
        ui::FileDialogResult r;
        r.paths = {root + "mail.txt"};
        ui.answerFile(r);
        ui.onDialog([this, ok](ui::DialogModel& m) {
            preview = dynamic_cast<NotarizationPreviewDialog&>(m).title;
            return ok;
        });
    }
    std::string list() const { return s.SigFolder + id + ".cel"; }

    std::string root, id, preview;
    AppSettings s;
    ui::ScriptedUi ui;
};

}  // namespace

TEST_F(AddNotarizationTest, FirstSecondAndReplacingCertificate) {
    // Same key, two notaries: certificates from different notaries stand side by side in the list,
    // while a second one from the same notary raises the replace question.
    const std::string first = certificateFor(3, 0, 11), second = certificateFor(3, 1, 12);
    pick("From: notary\r\nSubject: your certificate\r\n\r\n" + first + "\r\n-- \r\nRegards\r\n" +
         second);
    addNotarization(ui, s);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    const ui::FileDialogRequest& open = ui.fileDialogs[0];
    EXPECT_EQ(open.title, "Open File Containing Digital Certificate");
    EXPECT_EQ(open.filters.size(), 2u);
    EXPECT_EQ(open.filters[0].pattern, "*.txt;*.htm;*.cer");
    EXPECT_EQ(open.initialFolder, root);
    EXPECT_EQ(preview, "Add Notarization to Signature: ID = " + id);
    EXPECT_EQ(readFileText(list()), first);  // only the first block of the file
    ASSERT_EQ(ui.messages.size(), 1u);
    NotaryCertificate c;
    parseCertificate(first, c);
    EXPECT_EQ(ui.messages[0].title, "A New Notary Certificate Added");
    EXPECT_EQ(ui.messages[0].text,
              "The following notary certificate has been successfully added.\n\nIssuer: Test "
              "Notary 0\nSigned with: " +
                  c.notaryId + "\nSerial No: 11   date: Sep 09, 2001 01:46:40 GMT\n" +
                  "Your Signature Notarized:\n" + id);

    pick(second);
    addNotarization(ui, s);
    EXPECT_EQ(readFileText(list()), first + second);

    // Notary 0 again, with serial 13 in place of 11. Answering No keeps the old entry. Answering
    // Yes puts the new block where the old one stood, ahead of the certificate of notary 1.
    const std::string newer = certificateFor(3, 0, 13);
    pick(newer);
    ui.answer(Answer::No);
    addNotarization(ui, s);
    EXPECT_EQ(readFileText(list()), first + second);
    EXPECT_EQ(ui.messages.back().title, "Replacing Certificate?");
    EXPECT_EQ(ui.messages.back().defaultButton, 1) << "No: Enter must not drop a certificate";

    pick(newer);
    ui.answer(Answer::Yes);
    addNotarization(ui, s);
    EXPECT_EQ(readFileText(list()), newer + second);

    // Reads the result back through the signing window, which must find the list beside the
    // selected key file and show the signature as notarized.
    SigningWindow w(ui, s);
    s.DefZIPKeyFile = s.SigFolder + id + ".key";
    w.open();
    EXPECT_TRUE(w.signatureNotarized);
}

TEST_F(AddNotarizationTest, EveryRefusalHasItsMessage) {
    std::string damaged = certificateFor(3, 0, 11);
    // The offset 10 is the length of "Issued to:", so the name Ann becomes Bnn. The block keeps
    // its shape, but its content no longer agrees with its signature.
    damaged[damaged.find("Issued to:Ann") + 10] = 'B';
    const std::string foreign = certificateFor(9, 0, 11);
    struct Case {
        const char* what;
        std::string file;  // "" with missing: the chosen file does not exist
        bool missing;
        std::string title;
    } cases[] = {
        {"file gone", "", true, "File Open Error"},
        {"empty file", "", false, "File Read Error"},
        {"mail text only", "Dear user,\r\nsee you.\r\n", false, "File Read Error"},
        {"damaged block", damaged, false, "File Read Error"},
        {"signature not in the folder", foreign, false, "Signature Not Found"},
    };
    for (const Case& c : cases) {
        ui = ui::ScriptedUi();
        pick(c.file);
        // pick has just written the file, so the missing case takes it away again after the dialog
        // answer has been queued.
        if (c.missing) platform::deleteFile(root + "mail.txt");
        addNotarization(ui, s);
        ASSERT_EQ(ui.messages.size(), 1u) << c.what;
        EXPECT_EQ(ui.messages[0].title, c.title) << c.what;
        EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error) << c.what;
        EXPECT_FALSE(platform::fileExists(list())) << c.what;
    }
    // The loop's last case is the foreign certificate, and ui still holds its message. A case
    // added after it would break the text check below.
    NotaryCertificate f;
    parseCertificate(foreign, f);
    EXPECT_EQ(
        ui.messages[0].text,
        "File: " + root + "mail.txt\ncontains a certificate notarizing signature:\n" + f.keyId +
            "\nThis signature, however, is not found in your signature folder:\n" + s.SigFolder +
            "\nIf you have changed your signature folder, you should move all files:\n" + f.keyId +
            ".*\ninto the above folder before you can add the notary certificate to this "
            "signature.");

    // A list that belongs to another signature gets the general error, and stays as it is.
    ui = ui::ScriptedUi();
    writeFileText(list(), foreign);
    pick(certificateFor(3, 0, 11));
    addNotarization(ui, s);
    EXPECT_EQ(ui.messages.back().title, "Error Adding Notary Certificate");
    // rfind with position 0 can match only at the start, so a result of 0 means that the message
    // begins with this text; what follows it is left open.
    EXPECT_EQ(ui.messages.back().text.rfind("Error adding notary certificate to file: " + list() +
                                                "\nThe disk may be full or write protected. ",
                                            0),
              0u);
    EXPECT_EQ(readFileText(list()), foreign);

    // Cancel in the preview, and at the invalid-entry question: nothing changes, nothing more.
    ui = ui::ScriptedUi();
    // The list now holds a damaged entry. The first call is cancelled in the preview and must not
    // reach the question about it, so the single message expected below belongs to the second
    // call.
    writeFileText(list(), damaged);
    pick(certificateFor(3, 0, 11), false);
    addNotarization(ui, s);
    ui.answer(Answer::Cancel);
    pick(certificateFor(3, 0, 11));
    addNotarization(ui, s);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Remove Invalid Certificate?");
    EXPECT_EQ(ui.messages[0].defaultButton, 1) << "No: Enter must not drop a certificate";
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(readFileText(list()), damaged);
    EXPECT_EQ(s.DefAddNotaryDir, root);
}

TEST(NotarizationPreview, Fields) {
    const std::string block = certificateFor(3, 0, 77);
    NotaryCertificate c;
    ASSERT_EQ(parseCertificate(block, c), 0);
    NotarizationPreviewDialog d(c);
    EXPECT_EQ(d.issuedBy, "Test Notary 0");
    EXPECT_EQ(d.serialNumber, "77");
    EXPECT_EQ(d.issueDate, "Sep 09, 2001 01:46:40 GMT");
    EXPECT_EQ(d.issuer, c.notaryId + "    Jan 01, 2000 00:00:00 -- Jan 01, 2030 00:00:00 GMT");
    EXPECT_EQ(d.validity, "Jan 01, 2000 00:00:00 -- Jan 01, 2030 00:00:00 GMT");
    // The certificate was made with the text "Serial <SERIALNUM>.", and the preview shows it with
    // the serial number 77 filled in.
    EXPECT_EQ(d.statement.rfind("Serial 77.", 0), 0u);
}
