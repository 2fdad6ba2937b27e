/*
 * Tests the dialog that submits a signature to the ID server, from checking the form through
 * signing and posting to saving the request or moving the revoked files. A fixture writes a real
 * key file into a scratch folder and joins the dialog to a scripted user interface and a fake HTTP
 * client, so nothing leaves the process. Answers and agreement scripts have to be queued before
 * the call that shows the question, which in most tests is submitIdEntry(). Afterwards the tests
 * compare the recorded messages, the posted body, the dialog's own state and the files on disk.
 * The last test calls the move to the revoked folder directly, without the dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#ifdef _WIN32
#include <windows.h>
#endif

#include "crypto/pass_phrase.h"
#include "idserver/id_entry_dialog.h"
#include "idserver/signature_revocation.h"
#include "idserver/submit_agreement.h"
#include "keystore/key_file.h"
#include "keystore/signature_folder.h"
#include "keystore/signature_id.h"
#include "platform/files.h"
#include "tests/certs/test_keys.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

namespace {

using ui::Answer;

// A key that really signs, stored under passPhrase in folder; returns its ID.
std::string writeSigningKey(const std::string& folder, int n, int32_t validTo = 1893456000) {
    // The default validity runs from 2000-01-01 to 2030-01-01 GMT, as seconds since 1970. The list
    // test expects exactly these two dates in its text.
    const SignatureKey& key = testcerts::testKey(n, 946684800, validTo);
    uint8_t des[8];
    // The file is encrypted under "secret", so agree("secret") unlocks it and agree("wrong") leads
    // to a second agreement.
    passPhraseKey("secret", des, nullptr);
    // The ID is computed from the modulus and both validity times, and the file is named after it.
    // A key file copied to another name therefore no longer matches its contents, which the list
    // test relies on.
    int32_t validity[2] = {key.validFrom, key.validTo};
    char id[kSignatureIdLength + 1];
    signatureIdOf(key.modulus, validity, id);
    FILE* f = std::fopen((folder + id + ".key").c_str(), "wb");
    if (f) {
        writePrivateKeyFile(key, des, f);
        std::fclose(f);
    }
    // The ".txt" file has to exist because moving a signature to the revoked folder fails without
    // it. Its contents do not matter here.
    writeFileText(folder + id + ".txt", "public");
    return id;
}

// Undoes form encoding so that the posted data can be compared with requestText(). "+" becomes a
// blank and "%" with two hex digits becomes one byte, so "a+b%0D" gives "a b" followed by a
// carriage return.
std::string decodeForm(const std::string& encoded) {
    std::string out;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '+') {
            // Both digits have to lie inside the string. In "x%4" the "%" is at 1 and 1 + 2 is not
            // below the size 3, so it is copied as it stands.
            out += ' ';
        } else if (encoded[i] == '%' && i + 2 < encoded.size() + 0) {
            out += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            // Steps over the two digits; the loop's own increment steps over the "%".
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

// The HTTP client's part: answers with a fixed status and reply, keeps what was posted.
struct FakeServer {
    int status = 200;
    // The whole reply with its header, of which the dialog is expected to show just the eight
    // bytes "Accepted". The status is returned separately, so a test that sets status to 404 can
    // leave this text alone.
    std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\nAccepted";
    std::string body, url;
    uint16_t port = 0;
    // Counts the calls, so that a test can prove that nothing was sent. SetUp() does not reset it.
    int posts = 0;
    std::string titleWhenSent;
    // Not owned. openDialog() sets it, and it stays null for dialogs that a test builds itself.
    IdEntryDialog* dialog = nullptr;

    IdEntryPoster poster() {
        // The function holds a pointer to this object and reads status and reply when it is
        // called. The server must therefore outlive the dialog, and a test may change the status
        // after the dialog is made.
        return [this](const std::string& b, const std::string& u, uint16_t p, std::string& r,
                      const std::function<void()>& onSent) {
            ++posts;
            body = b;
            url = u;
            port = p;
            // The dialog changes its title in this callback, so the title has to be read after the
            // call and before returning. Once the poster returns, the dialog replaces it with the
            // final title.
            if (onSent) onSent();
            if (dialog) titleWhenSent = dialog->title;
            r = reply;
            return status;
        };
    }
};

// Gives each test a folder with one signature, filled-in owner data, server settings, a fake
// server and a scripted user interface. A dialog writes its trimmed fields back to stored and goes
// on using ui, so these members have to outlive it.
class IdEntryDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        folder = scratchFolder();
        id = writeSigningKey(folder, 4);
        stored.ownerName = "Ann Smith  ";
        stored.contactEmail = "ann@example.org\r\n";
        stored.phone = "555-1";
        server.submitUrl = "http://127.0.0.1/cgi-bin/submitid.cgi";
        server.submitPort = 8080;
        // The lines are parted by CR LF here, while the messages are expected to show the address
        // with LF alone.
        server.makerPostalAddress = "Brantoval Corporation\r\nBox 1\r\nTown";
        server.idServerMailbox = "ids@brantoval.example";
    }
    // The agreement is accepted with this pass phrase (a queued script per showing).
    void agree(const std::string& passPhrase) {
        // Scripts are used up in the order queued, one per agreement shown. The cast to a
        // reference throws if a different dialog appears, so the test fails instead of accepting
        // the wrong one.
        ui.onDialog([passPhrase](ui::DialogModel& m) {
            auto& a = dynamic_cast<SubmitAgreementDialog&>(m);
            EXPECT_NE(a.text.find("ID = "), std::string::npos);
            a.passPhrase = passPhrase;
            a.accept();
            // Accepting must wipe the pass phrase from the dialog model.
            EXPECT_TRUE(a.passPhrase.empty());
            return true;
        });
    }
    // Opens the form with the fixture's signature preselected and makes the fake server watch its
    // title. The caller owns the dialog; the fake server keeps a plain pointer, which the next
    // call replaces.
    std::unique_ptr<IdEntryDialog> openDialog() {
        auto d = std::make_unique<IdEntryDialog>(ui, folder, folder + id + ".key", stored, server,
                                                 fake.poster());
        fake.dialog = d.get();
        EXPECT_TRUE(d->open());
        return d;
    }

    // The folder ends in a separator, since the paths are made by simply appending a file name.
    std::string folder, id;
    IdEntryFields stored;
    IdServerSettings server;
    FakeServer fake;
    ui::ScriptedUi ui;
};

}  // namespace

// The form lists the signature folder with texts of its own: "ID=" first, its own words for a
// file that cannot be opened or is corrupted, and only the entry preselected at opening offered
// for removal (without its certificates, the same question for both kinds of damage).
TEST_F(IdEntryDialogTest, TheSignatureListSpeaksInTheFormsOwnTexts) {
    // A second scratch folder without any signature: opening must fail with one warning.
    IdEntryDialog empty(ui, scratchFolder(), "", stored, server, fake.poster());
    EXPECT_FALSE(empty.open());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Signature Not Found");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(ui.messages[0].text.rfind("No signature found in the signature folder:\n", 0), 0u);
    // The message is checked in two pieces because the scratch folder's path, which differs from
    // run to run, stands between them.
    EXPECT_NE(ui.messages[0].text.find("clicking the \"Signature Folder\" button.\n\nIf you have "
                                       "not generated a signature"),
              std::string::npos);

    // Two kinds of damage: ZZrenamed is an intact key whose ID does not match its file name, and
    // ZZshort is ten bytes that cannot hold a key. Both must lead to the same question and text.
    ASSERT_TRUE(platform::copyFile(folder + id + ".key", folder + "ZZrenamed.key", false));
    ASSERT_TRUE(writeFileText(folder + "ZZrenamed.cel", "certificates"));
    ASSERT_TRUE(writeFileText(folder + "ZZshort.key", "0123456789"));
    const std::string corrupted =
        "\nThe signature file is corrupted.\nDo not use this signature.\n";
    for (const char* damaged : {"ZZrenamed", "ZZshort"}) {
        SCOPED_TRACE(damaged);
        // A fresh script per pass, so that the count of messages below covers this dialog alone.
        ui = ui::ScriptedUi();
        // Queued before open(), because the question about the preselected entry is asked while
        // the dialog opens.
        ui.answer(Answer::No);
        IdEntryDialog d(ui, folder, folder + damaged + ".key", stored, server, fake.poster());
        ASSERT_TRUE(d.open());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, std::string("Signature data is corrupted for:\n") + damaged +
                                           "\nDo you want to remove this signature?");
        EXPECT_EQ(ui.messages[0].defaultButton, 1);
        // After No the damaged entry stays listed and selected.
        EXPECT_EQ(d.entries[static_cast<size_t>(d.selected)], damaged);
        EXPECT_EQ(d.selectionText, "ID=" + std::string(damaged) + corrupted);

        // Later choices only show their text.
        d.select(static_cast<int>(std::find(d.entries.begin(), d.entries.end(), id) -
                                  d.entries.begin()));
        EXPECT_EQ(d.selectionText, "ID=" + id +
                                       "\nValid From: Jan 01, 2000 00:00:00 GMT\n"
                                       "            To: Jan 01, 2030 00:00:00 GMT");
        const char* other = std::string(damaged) == "ZZshort" ? "ZZrenamed" : "ZZshort";
        d.select(static_cast<int>(std::find(d.entries.begin(), d.entries.end(), other) -
                                  d.entries.begin()));
        EXPECT_EQ(d.selectionText, "ID=" + std::string(other) + corrupted);
        // Still the one question from opening: selecting the other damaged entry must not ask
        // again.
        EXPECT_EQ(ui.messages.size(), 1u);
    }

    // Yes removes the preselected file but not its certificates, and lists again.
    ui = ui::ScriptedUi();
    ui.answer(Answer::Yes);
    IdEntryDialog d(ui, folder, folder + "ZZrenamed.key", stored, server, fake.poster());
    ASSERT_TRUE(d.open());
    EXPECT_FALSE(platform::fileExists(folder + "ZZrenamed.key"));
    EXPECT_TRUE(platform::fileExists(folder + "ZZrenamed.cel"));
    // The good signature and ZZshort remain.
    EXPECT_EQ(d.entries.size(), 2u);
    EXPECT_EQ(d.selectionText.rfind("ID=", 0), 0u);
}

#ifdef _WIN32
// A key file that another program holds open without sharing.
TEST_F(IdEntryDialogTest, ALockedKeyFileIsShownAsSuch) {
    ASSERT_TRUE(platform::copyFile(folder + id + ".key", folder + "ZZlocked.key", false));
    // A share mode of 0 makes other attempts to open the file fail until the handle is closed, so
    // the handle must stay open across select().
    HANDLE locked = CreateFileA((folder + "ZZlocked.key").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    auto d = openDialog();
    d->select(static_cast<int>(std::find(d->entries.begin(), d->entries.end(), "ZZlocked") -
                               d->entries.begin()));
    // The text was made during select(), so the handle can go before it is compared.
    CloseHandle(locked);
    EXPECT_EQ(d->selectionText,
              "ID=ZZlocked\nCannot open this signature file.\n(May be locked by another "
              "program)\n");
    EXPECT_TRUE(ui.messages.empty());
}
#endif

// Follows one successful submission from the opened form to the posted body, the stored fields and
// the server's answer.
TEST_F(IdEntryDialogTest, AddIsSignedEncodedAndPosted) {
    auto d = openDialog();
    EXPECT_EQ(d->entries, std::vector<std::string>{id});
    EXPECT_EQ(d->selectionText.rfind("ID=" + id + "\nValid From: ", 0), 0u);
    EXPECT_EQ(d->fields.ownerName, "Ann Smith  ");
    EXPECT_FALSE(d->confirmationEnabled);
    // The blanks around the comments must reach the request unchanged, unlike those around the
    // owner's name.
    d->fields.comments = "  keep  ";
    agree("secret");
    d->submitIdEntry();

    EXPECT_TRUE(d->finished);
    EXPECT_EQ(stored.ownerName, "Ann Smith");
    EXPECT_EQ(stored.contactEmail, "ann@example.org");
    EXPECT_EQ(stored.comments, "");  // the comments are not kept
    EXPECT_EQ(fake.url, server.submitUrl);
    EXPECT_EQ(fake.port, 8080);
    EXPECT_EQ(fake.titleWhenSent,
              "Submit Signature to ID Server - Data sent. Waiting for reply....");
    EXPECT_EQ(d->title, "Submit Signature to ID Server - Success.");
    EXPECT_EQ(d->statusText, "Your signature has been successfully submitted to the ID Server.");
    // This lead is posted in plain form and only what follows is encoded, so it is cut off before
    // decoding. The digit gives the action: 0 adds, 1 confirms and 2 revokes.
    const std::string lead = "Action=0&data=\r\n";
    ASSERT_EQ(fake.body.compare(0, lead.size(), lead), 0);
    const std::string request = decodeForm(fake.body.substr(lead.size()));
    EXPECT_EQ(request, d->requestText());
    EXPECT_NE(request.find("Brantoval Digital Notary"), std::string::npos);
    EXPECT_NE(request.find("Phone: 555-1\r\n"), std::string::npos);
    EXPECT_NE(request.find("$Action: ADD\r\n$Conf: \r\n$Name: Ann Smith\r\n"), std::string::npos);
    EXPECT_NE(request.find("$Comments:\r\n  keep  \r\n"), std::string::npos);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Signature ID Successfully Submitted");
    EXPECT_EQ(ui.messages[0].text, "Accepted");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::None);
}

// Runs each reason to refuse a submission in turn. Every case must end with its own warning,
// nothing posted and the dialog still usable.
TEST_F(IdEntryDialogTest, ChecksStopBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        // Runs after the dialog is open and before submitting, so it can spoil the fields or the
        // files that the dialog has already read.
        std::function<void(IdEntryDialog&)> prepare;
        const char* title;
    } cases[] = {
        {"confirmation of nine characters",
         [](IdEntryDialog& d) {
             d.chooseAction(IdAction::Confirm);
             d.confirmation1 = "1A2B3C4D0";
             d.confirmation2 = "000EF0DD";
         },
         "Confirmation Numbers Not Correct."},
        {"inconsistent confirmation",
         [](IdEntryDialog& d) {
             d.chooseAction(IdAction::Confirm);
             d.confirmation1 = "1A2B3C4D";
             d.confirmation2 = "000EF0DE";
         },
         "Confirmation Numbers Not Correct."},
        {"owner of blanks", [](IdEntryDialog& d) { d.fields.ownerName = "   "; },
         "Name of the Signature Owner Required."},
        {"contact e-mail of blanks", [](IdEntryDialog& d) { d.fields.contactEmail = " \t"; },
         "Contact Email is Required."},
        {"key file gone", [this](IdEntryDialog&) { platform::deleteFile(folder + id + ".key"); },
         "Signature file open error"},
        {"agreement cancelled", [](IdEntryDialog&) {}, "Operation Canceled"},
        {"too much data", [](IdEntryDialog& d) { d.fields.comments = std::string(7000, '-'); },
         "Too Much Data to Submit"},
    };
    for (const Case& c : cases) {
        // Called again by hand, since one case deletes the key file: each case gets a new folder,
        // key and owner data. The count of posts carries over, so a single post would fail all
        // later cases too.
        SetUp();
        ui = ui::ScriptedUi();
        auto d = openDialog();
        c.prepare(*d);
        // Queued for this case so that a cancelled agreement cannot be what stops it. With no
        // script queued the agreement counts as cancelled, which the case before relies on.
        if (std::string(c.title) == "Too Much Data to Submit") agree("secret");
        d->submitIdEntry();
        EXPECT_EQ(fake.posts, 0) << c.what;
        EXPECT_FALSE(d->finished) << c.what;
        EXPECT_TRUE(d->controlsEnabled) << c.what;
        ASSERT_FALSE(ui.messages.empty()) << c.what;
        EXPECT_EQ(ui.messages.back().title, c.title) << c.what;
        EXPECT_EQ(ui.messages.back().icon, ui::Icon::Warning) << c.what;
    }
}

// A wrong pass phrase brings a message and the agreement again, and the second script then
// succeeds. The second half shows that an expired key is refused.
TEST_F(IdEntryDialogTest, WrongPassPhraseAsksAgainAndExpiredKeyStops) {
    auto d = openDialog();
    agree("wrong");
    agree("secret");
    d->submitIdEntry();
    EXPECT_EQ(ui.dialogKinds, (std::vector<std::string>{"SubmitAgreement", "SubmitAgreement"}));
    EXPECT_EQ(ui.messages.front().title, "Pass phrase not correct");
    EXPECT_TRUE(d->finished);

    // With the first key gone, the expired one is the only signature left to select, although
    // openDialog() still passes the old path.
    platform::deleteFile(folder + id + ".key");
    // 1000000000 is in September 2001, long past.
    const std::string expired = writeSigningKey(folder, 5, 1000000000);
    ui = ui::ScriptedUi();
    // The successful submission above counted one post.
    fake.posts = 0;
    auto e = openDialog();
    // The right pass phrase is ready, so the expiry is the only thing left to stop the post.
    agree("secret");
    e->submitIdEntry();
    EXPECT_EQ(fake.posts, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Signature: ID = " + expired + "\nis expired. You cannot use it any more.");
}

// Goes through the ways a post can fail and the offer to save the request instead. Negative
// statuses blame the Internet link; 0 and HTTP codes other than success blame the server.
TEST_F(IdEntryDialogTest, FailedServerOffersToSave) {
    const std::string tailEnd =
        "Attn:Signature ID Entry\nBrantoval Corporation\nBox 1\nTown\n\n"
        "Do you want to save the data to be submitted into a file?";
    struct Case {
        int status;
        const char* lead;
    } cases[] = {
        {-4, "The Internet link may be down. "},
        {-10, "The Internet link may be down. "},
        {0, "The Server may be busy or under maintenance. "},
        {404, "The Server may be busy or under maintenance. "},
        {302, "The Server may be busy or under maintenance. "},
    };
    for (const Case& c : cases) {
        ui = ui::ScriptedUi();
        fake.status = c.status;
        auto d = openDialog();
        agree("secret");
        ui.answer(Answer::No);
        d->submitIdEntry();
        ASSERT_EQ(ui.messages.size(), 1u) << c.status;
        const ui::Message& m = ui.messages[0];
        EXPECT_EQ(m.title, "Unable to connect to Signature ID Server");
        EXPECT_EQ(m.buttons, ui::Buttons::YesNo);
        EXPECT_EQ(m.text.find(std::string("Quorvane File Signer is unable to connect to the "
                                          "Signature ID Server. ") +
                              c.lead + "Please make sure"),
                  0u)
            << c.status;
        EXPECT_NE(m.text.find("Email program to:\nids@brantoval.example\n"), std::string::npos);
        EXPECT_EQ(m.text.substr(m.text.size() - tailEnd.size()), tailEnd);
        EXPECT_EQ(d->title, IdEntryDialog::kTitle);
        EXPECT_FALSE(d->finished);
        EXPECT_TRUE(d->controlsEnabled);
    }

    // Yes, then the save dialog: cancelled keeps the dialog open, a file ends it.
    ui = ui::ScriptedUi();
    fake.status = 404;
    auto d = openDialog();
    agree("secret");
    // Nothing is queued for the question or the save dialog. The scripted interface then takes the
    // question as Yes and the file dialog as cancelled.
    d->submitIdEntry();
    EXPECT_FALSE(d->finished);
    EXPECT_EQ(d->title, IdEntryDialog::kTitle);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Save data to file...");
    EXPECT_EQ(ui.fileDialogs[0].fileName, id);
    EXPECT_EQ(ui.fileDialogs[0].defaultExtension, "ent");

    const std::string saved = folder + "entry.ent";
    // Replaces the scripts and messages in place. The open dialog refers to this same object, so
    // it sees the new ones, and the same dialog can submit again after a failure.
    ui = ui::ScriptedUi();
    agree("secret");
    ui::FileDialogResult chosen;
    chosen.paths = {saved};
    ui.answerFile(chosen);
    d->submitIdEntry();
    EXPECT_TRUE(d->finished);
    // The file holds the readable request, not the encoded form that is posted.
    EXPECT_EQ(readFileText(saved), d->requestText());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].title, "Your data has been saved to a file");
    // The address line differs from the one in the question: "Attn:ID Server Entry" here,
    // "Attn:Signature ID Entry" there. The two texts cannot share one constant.
    EXPECT_EQ(ui.messages[1].text,
              "The data you want to submit to the Signature ID Server has been saved to file:\n" +
                  saved + "\nPlease send this file using any Email program to:\n" +
                  "ids@brantoval.example\nor copy it to a floppy disk and send the disk to:\n" +
                  "Attn:ID Server Entry\nBrantoval Corporation\nBox 1\nTown");

    ui = ui::ScriptedUi();
    agree("secret");
    // The folder does not exist, so the file cannot be created.
    chosen.paths = {folder + "no-such-folder/x.ent"};
    ui.answerFile(chosen);
    // The save before this set it to true. Without clearing it the check below could not tell what
    // this submission did.
    d->finished = false;
    d->submitIdEntry();
    EXPECT_FALSE(d->finished);
    EXPECT_EQ(ui.messages.back().title, "ERROR - Cannot open file for Writting");
}

// The numbers are trimmed and put in upper case before the code is computed, so " 1a2b3c4d " and
// "1A2B3C4D" give the same code.
TEST_F(IdEntryDialogTest, ConfirmCarriesTheCode) {
    auto d = openDialog();
    d->chooseAction(IdAction::Confirm);
    EXPECT_TRUE(d->confirmationEnabled);
    d->confirmation1 = " 1a2b3c4d ";
    d->confirmation2 = "3ba9c695";
    agree("secret");
    d->submitIdEntry();
    ASSERT_TRUE(d->finished);
    EXPECT_EQ(d->confirmation1, "1A2B3C4D");
    const std::string code = confirmationCode(server.confirmConstant, id, "1A2B3C4D", "3BA9C695");
    EXPECT_EQ(fake.body.rfind("Action=1&data=\r\n", 0), 0u);
    EXPECT_NE(d->requestText().find("$Action: CONFIRM\r\n$Conf: " + code + "\r\n"),
              std::string::npos);
    d->chooseAction(IdAction::Revoke);
    EXPECT_FALSE(d->confirmationEnabled);
}

TEST_F(IdEntryDialogTest, RevokeMovesTheFilesAfterASuccess) {
    // A second signature, so that the list has something to select once the first is gone.
    const std::string other = writeSigningKey(folder, 6);
    writeFileText(folder + id + ".cel", "list");
    auto d = openDialog();
    ASSERT_EQ(d->entries.size(), 2u);
    d->select(
        static_cast<int>(std::find(d->entries.begin(), d->entries.end(), id) - d->entries.begin()));
    d->chooseAction(IdAction::Revoke);
    agree("secret");
    d->submitIdEntry();
    EXPECT_TRUE(d->finished);
    EXPECT_EQ(fake.body.rfind("Action=2&data=\r\n", 0), 0u);
    for (const char* ext : {".key", ".txt", ".cel"}) {
        EXPECT_FALSE(platform::fileExists(folder + id + ext)) << ext;
        EXPECT_TRUE(platform::fileExists(folder + "revoked/" + id + ext)) << ext;
    }
    // The list is read again after the move, and the remaining signature becomes the selected one.
    EXPECT_EQ(d->entries, std::vector<std::string>{other});
    EXPECT_NE(d->selectionText.find(other), std::string::npos);
}

TEST_F(IdEntryDialogTest, RevokedFolderThatCannotBeMadeKeepsTheFiles) {
    // A plain file that takes the folder's name makes creating the folder fail.
    writeFileText(folder + "revoked", "a file where the folder belongs");
    auto d = openDialog();
    d->chooseAction(IdAction::Revoke);
    agree("secret");
    d->submitIdEntry();
    // The files are moved after the server has accepted the request, so a failed move leaves the
    // signature in place although its revocation has been sent.
    EXPECT_EQ(fake.posts, 1);  // the revocation was sent
    EXPECT_FALSE(d->finished);
    EXPECT_TRUE(d->controlsEnabled);
    EXPECT_TRUE(platform::fileExists(folder + id + ".key"));
    EXPECT_TRUE(platform::fileExists(folder + id + ".txt"));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].title, "Signature ID Successfully Submitted");
    EXPECT_EQ(ui.messages[1].icon, ui::Icon::Warning);  // the folder's own message
}

// Covers the move by itself: without certificates, with them into a folder that already exists,
// and with a file missing.
TEST(SignatureRevocation, MoveToRevoked) {
    ui::ScriptedUi ui;
    std::string folder = scratchFolder();
    std::string a = writeSigningKey(folder, 5);
    EXPECT_TRUE(moveSignatureToRevoked(ui, folder, a));  // no ".cel": still a success
    std::string revoked = revokedFolderOf(folder);
    EXPECT_TRUE(platform::fileExists(revoked + a + ".key"));
    EXPECT_TRUE(platform::fileExists(revoked + a + ".txt"));
    EXPECT_FALSE(platform::fileExists(folder + a + ".key"));
    EXPECT_FALSE(platform::fileExists(folder + a + ".txt"));

    std::string b = writeSigningKey(folder, 6);
    ASSERT_TRUE(writeFileText(folder + b + ".cel", "certs"));
    EXPECT_TRUE(moveSignatureToRevoked(ui, folder, b));
    EXPECT_EQ(readFileText(revoked + b + ".cel"), "certs");
    EXPECT_FALSE(platform::fileExists(folder + b + ".cel"));

    // Without its ".txt" file nothing leaves the signature folder.
    std::string c = writeSigningKey(folder, 7);
    // The ".key" file must stay when the ".txt" file is missing, so that a failed move does not
    // split the signature between two folders.
    ASSERT_TRUE(platform::deleteFile(folder + c + ".txt"));
    EXPECT_FALSE(moveSignatureToRevoked(ui, folder, c));
    EXPECT_EQ(ui.messages.back().text, "Cannot move file" + folder + c + ".txt");
    EXPECT_EQ(ui.messages.back().title, "ERROR - Cannot Move File.");
    EXPECT_TRUE(platform::fileExists(folder + c + ".key"));
    // The list was not cleared in between, so one message in all also shows that the two
    // successful moves were silent.
    EXPECT_TRUE(ui.messages.size() == 1u);
}
