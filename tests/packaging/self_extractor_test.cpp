/*
 * Runs the making of signed self-extractors and self-installers from start to end with a scripted
 * user in place of dialogs. The fixture puts a key, an archive and encrypted program stubs into a
 * scratch folder, and answer() prepares the replies before the command is called. The tests then
 * check the output bytes in order (stub, options block, archive, signature trailer), and also the
 * messages, the window's state and the removal of work files.
 */
#include "packaging/self_extractor.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/signing_window_context.h"
#include "crypto/des.h"
#include "crypto/pass_phrase.h"
#include "keystore/signature_id.h"
#include "packaging/self_extractor_options.h"
#include "packaging/stub_key.h"
#include "platform/files.h"
#include "tests/certs/test_keys.h"
#include "tests/install/zip_builder.h"
#include "tests/signer/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/trailer/trailer_reader.h"
#include "tests/support/scripted_ui.h"

namespace {

// Each test gets its own settings and user. The window works on these same objects, so changes
// such as the next serial number can be read from s afterwards.
class SelfExtractorTest : public testing::Test {
  protected:
    void SetUp() override {
        root = scratchFolder();
        s = testSettings(root);
        s.DefYourname = "Ann Example";
        // The number expected in the trailer; it moves to 8 after a success and stays 7 after a
        // failure.
        s.SerialNumber = 7;
        // A real key pair: the trailer must verify.
        id = writeTestKey(s.SigFolder, 0, "pw");
        s.DefZIPKeyFile = s.SigFolder + id + ".key";
        ASSERT_TRUE(platform::fileExists(s.DefZIPKeyFile));
        platform::createFolder(root + "in");
        // Two dots, so that the name derived from it shows that just the last extension is
        // replaced.
        zip = root + p("in|a.b.zip");
        output = root + p("in|chosen.exe");
        // A recognisable text is enough here, as the archive is copied and not unpacked. The blank
        // after \x06 matters: without it the hex escape would take in the following "a".
        ASSERT_TRUE(writeFileText(zip, "PK\x05\x06 an archive"));
        // Not a multiple of 8: 125 blocks are encrypted and the last byte stays as it is, so the
        // odd end is tested too.
        stub = std::vector<uint8_t>(1001, 0x4D);
        std::vector<uint8_t> stored = stub;
        desCbcEncrypt(builtInStubKey(), stored.data(), stored.size() / 8);
        ASSERT_TRUE(writeFileBytes(root + "sfx.bin", stored));
        ASSERT_TRUE(writeFileBytes(root + "sfi.bin", stored));
    }

    // The user's answers up to the options dialog, which script fills.
    void answer(ui::ScriptedUi::DialogScript script) {
        ui.answerPassPhrase("pw");
        ui::FileDialogResult opened, saved;
        opened.paths = {zip};
        saved.paths = {output};
        ui.answerFile(opened);
        ui.answerFile(saved);
        ui.onDialog(std::move(script));
    }

    std::string root, id, zip, output;
    std::vector<uint8_t> stub;
    AppSettings s;
    ui::ScriptedUi ui;
};

TEST_F(SelfExtractorTest, SignedSelfExtractorFromTheChosenArchive) {
    SigningWindow w(ui, s);
    w.open();
    answer([](ui::DialogModel& m) {
        // The cast to a reference throws if another dialog's model arrives, which fails the test.
        auto& o = dynamic_cast<SelfExtractorOptions&>(m);
        o.setWelcome("Hello");
        return true;
    });
    MakeSelfExtractor(packagingContextOf(w));

    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Open the ZIP file you want to make into a self-extractor");
    EXPECT_EQ(ui.fileDialogs[1].title, "Save the signed self-extractor as...");
    // The suggested name comes from the archive; the script saves as chosen.exe instead.
    EXPECT_EQ(ui.fileDialogs[1].fileName, root + p("in|a.b.exe"));
    EXPECT_EQ(ui.fileDialogs[1].filters[0].description, "Self Extractor (*.exe)");
    EXPECT_EQ(s.DefSignDir, root + p("in|"));
    // No message is expected; one that does appear is printed, which tells why the run failed.
    for (const ui::Message& m : ui.messages) ADD_FAILURE() << m.title << ": " << m.text;

    std::string out = readFileText(output);
    ASSERT_GT(out.size(), stub.size());
    // The stub must come out decrypted, equal to the plain bytes and not to the stored file.
    EXPECT_EQ(out.substr(0, stub.size()), std::string(stub.begin(), stub.end()));
    std::string block = out.substr(stub.size(), 6);
    // The flags, then one length per text: 10 for the folder, 0 for no program, 5 for "Hello", 32
    // for the ID and 11 for the name. The count of 6 is needed because of the NUL.
    EXPECT_EQ(block, std::string("\x01\x0A\x00\x05\x20\x0B", 6));
    std::string texts = "\\unzipped\\Hello" + id + "Ann Example";
    EXPECT_EQ(out.substr(stub.size() + 6, texts.size()), texts);
    // The archive follows the texts directly: 1001 + 6 + 58 = 1065.
    EXPECT_EQ(out.find("PK\x05\x06 an archive"), stub.size() + 6 + texts.size());
    // The work file a.b.exe was signed in the executable mode and then removed.
    EXPECT_NE(out.find("\r\n<!-- FNAT==* a.b.exe\r\n"), std::string::npos);
    testtrailer::ReadTrailer t;
    // Both trailer helpers return an error text, empty on success; checkTrailer needs the result
    // of the parse.
    ASSERT_EQ(testtrailer::parseTrailer(out, t), "");
    EXPECT_EQ(t.sigBlock, 'X');
    EXPECT_EQ(testtrailer::checkTrailer(out, t), "");
    EXPECT_EQ(t.serialNumber, 7u);
    EXPECT_NE(out.find("==CertBlock==U\r\n"), std::string::npos);
    EXPECT_FALSE(platform::fileExists(root + "a.b.exe"));
    EXPECT_FALSE(platform::fileExists(root + "XYL1223.nci"));

    EXPECT_EQ(w.statusText, "The self-extractor is successfully created and signed.");
    // Position 0 pins the start of the log; the time stamp behind it differs from run to run and
    // is left out.
    EXPECT_EQ(w.messagesText.find("Making the self-extractor....\r\nStart signing self-extractor"
                                  "....\r\n\r\nFile: " +
                                  zip +
                                  "\r\nis successfully made into a signed self-extractor "
                                  "named:\r\n" +
                                  output + "\r\nSerial Number: 7    Time Stamp: "),
              0u);
    EXPECT_EQ(s.SerialNumber, 8);
    EXPECT_EQ(w.serialText, "8");
    EXPECT_TRUE(w.enabled(SigningControl::SelfExtractor));
    EXPECT_FALSE(w.checking);
}

TEST_F(SelfExtractorTest, SelfInstallerFlagsAndTexts) {
    SigningWindow w(ui, s);
    w.open();
    answer([](ui::DialogModel& m) {
        auto& o = dynamic_cast<SelfInstallerOptions&>(m);
        o.setTitleText("Install it");
        return true;
    });
    MakeSelfInstaller(packagingContextOf(w));
    for (const ui::Message& m : ui.messages) ADD_FAILURE() << m.title << ": " << m.text;
    std::string out = readFileText(output);
    ASSERT_GT(out.size(), stub.size() + 7);
    // Flags 15 with both wait conditions on, then the lengths of six texts: 16 for the folder, 9
    // for setup.exe, 10 for the title, 32 for the ID, 11 for the name and 10 for _isdel.exe.
    EXPECT_EQ(out.substr(stub.size(), 7), std::string("\x0F\x10\x09\x0A\x20\x0B\x0A", 7));
    EXPECT_EQ(out.substr(stub.size() + 7, 16 + 9 + 10), "c:\\windows\\temp\\setup.exeInstall it");
    EXPECT_EQ(w.statusText, "The self-installer is successfully created and signed.");
}

// Each case must leave neither output nor work file, use up no serial number and enable the button
// again.
TEST_F(SelfExtractorTest, FailuresAndCancels) {
    struct Case {
        const char* what;
        bool installer;
        const char* removeStub;
        bool dialogOk;
        const char* text;
        const char* title;
        bool outputFolderMissing = false;
    };
    // In this order: the stubs once removed stay so.
    const Case cases[] = {
        {"output cannot be written", false, nullptr, true, "Error Writing Output File!",
         "Error Writing Output File", true},
        {"sfx.bin missing", false, "sfx.bin", true,
         "Error creating self-extractor. The installation may be incomplete or the disk for the "
         "temporary folder may be full.",
         "Error Creating Self-Extractor"},
        {"sfi.bin missing", true, "sfi.bin", true,
         "Error creating self-installer. The installation may be incomplete or the disk for the "
         "temporary folder may be full.",
         "Error Creating Self-Installer"},
        {"options cancelled", true, nullptr, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new user per case, so that messages and unused answers do not carry over.
        ui = ui::ScriptedUi();
        if (c.removeStub) platform::deleteFile(root + c.removeStub);
        // The folder "none" does not exist, so the output cannot be opened for writing.
        output = root + p(c.outputFolderMissing ? "none|chosen.exe" : "in|chosen.exe");
        SigningWindow w(ui, s);
        w.open();
        bool ok = c.dialogOk;
        answer([ok](ui::DialogModel&) { return ok; });
        c.installer ? MakeSelfInstaller(packagingContextOf(w))
                    : MakeSelfExtractor(packagingContextOf(w));
        EXPECT_FALSE(platform::fileExists(output));
        EXPECT_FALSE(platform::fileExists(root + "a.b.exe"));
        if (c.text) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.text);
            EXPECT_EQ(ui.messages[0].title, c.title);
            EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
        } else {
            // Both stubs are gone by now, so the silence also shows that a cancel ends the work
            // before a missing stub is reported.
            EXPECT_TRUE(ui.messages.empty());
        }
        EXPECT_TRUE(w.enabled(SigningControl::SelfInstaller));
        EXPECT_EQ(s.SerialNumber, 7);
    }
}

// An archive without the setup program it is told to run: a warning in the log and a question
// whose default is No; No makes nothing, Yes goes on. One that holds it is made without a word.
TEST_F(SelfExtractorTest, SelfInstallerAsksWhenTheArchiveLacksItsSetupProgram) {
    struct Case {
        const char* what;
        const char* member;
        const char* setupProgram;
        bool asked;
        ui::Answer answer;
        bool made;
    };
    const Case cases[] = {
        {"missing, No", "docs/readme.txt", "setup.exe", true, ui::Answer::No, false},
        {"missing, Yes", "docs/readme.txt", "setup.exe", true, ui::Answer::Yes, true},
        {"held in another case and slash", "Bin/SETUP.exe", ".\\bin\\setup.EXE", false,
         ui::Answer::No, true},
        {"run from outside the archive", "readme.txt", "C:\\tools\\setup.exe", false,
         ui::Answer::No, true},
        {"no setup program", "readme.txt", "", false, ui::Answer::No, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui = ui::ScriptedUi();
        // A case that succeeds leaves its output behind, which would make a later check of
        // existence meaningless.
        platform::deleteFile(output);
        ZipMember member;
        member.name = c.member;
        member.data = "content";
        // The search for the setup program reads the member names, so this test needs a real
        // archive.
        ASSERT_TRUE(writeFileText(zip, buildZip({member})));
        SigningWindow w(ui, s);
        w.open();
        // A string of its own, which the script below copies and keeps.
        const std::string program = c.setupProgram;
        answer([program](ui::DialogModel& m) {
            dynamic_cast<SelfInstallerOptions&>(m).setSetupProgram(program);
            return true;
        });
        // Given even where no question is expected. Those cases hold No, so an unwanted question
        // would stop the work and fail the check for the output.
        ui.answer(c.answer);
        MakeSelfInstaller(packagingContextOf(w));
        const std::string warning =
            "Warning: the ZIP file does not hold the setup program " + program + ".\r\n";
        if (c.asked) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text,
                      "The ZIP file:\n" + zip + "\ndoes not hold the setup program:\n" + program +
                          "\n\nThe self-installer will not be able to start "
                          "it. Do you want to make the self-installer anyway?");
            EXPECT_EQ(ui.messages[0].title, "Setup Program Not in the Archive");
            EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
            // Counted from 0, so 1 is the second button, No.
            EXPECT_EQ(ui.messages[0].defaultButton, 1);
            EXPECT_EQ(w.messagesText.find("Making the self-installer....\r\n" + warning), 0u);
        } else {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(w.messagesText.find(warning), std::string::npos);
        }
        EXPECT_EQ(platform::fileExists(output), c.made);
        // After a No the work ends before signing starts, not merely before the output is saved.
        EXPECT_EQ(w.messagesText.find("Start signing") != std::string::npos, c.made);
        EXPECT_TRUE(w.enabled(SigningControl::SelfInstaller));
        EXPECT_FALSE(platform::fileExists(s.workFolder + "a.b.exe"));
    }
}

TEST(SelfExtractorWorkNameTest, LastDotEndsTheName) {
    EXPECT_EQ(selfExtractorWorkName(p("c:|x.y|a.b.zip")), "a.b.exe");
    EXPECT_EQ(selfExtractorWorkName(p("c:|x|archive")), "archive.exe");
}

}  // namespace
