/*
 * Runs the window's signing of a chosen file from the first dialog to the finished output, and
 * checks what is written, asked and left behind. A Signer prepares a key, settings and an input in
 * a scratch folder, and its scripted Ui holds answers that are queued before the call. Each test
 * opens a SigningWindow on those settings and hands it to signOtherFiles through
 * packagingContextOf, then looks at the files, messages and settings. Window and fixture share one
 * AppSettings object, so a serial number or folder changed on one side is seen on the other.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>

#include "app/signing_window_context.h"
#include "certs/certificate_list.h"
#include "cli/cli_settings.h"
#include "cli/key_unlock.h"
#include "cli/signing_run.h"
#include "crypto/pass_phrase.h"
#include "crypto/signature_scheme.h"
#include "keystore/signature_id.h"
#include "packaging/sign_other_files.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "tests/certs/certificate_issuer.h"
#include "tests/certs/test_keys.h"
#include "tests/signer/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/trailer/trailer_reader.h"
#include "trailer/file_digest.h"
#include "tests/support/scripted_ui.h"

namespace {

using ui::Answer;

// A signer with one real, unnotarized signature (pass phrase "secret") in its signature folder.
struct Signer {
    // Members are initialised in the order they are declared, so root has to stay ahead of
    // settings, input and output, which are built from it.
    std::string root = scratchFolder();
    AppSettings settings = testSettings(root);
    ui::ScriptedUi ui;
    std::string input = root + "readme.txt";
    std::string output = root + p("out|readme.txt");

    // The defaults make the key valid from the start of 2000 to the start of 2030, UTC. Tests that
    // need a refused key pass other seconds.
    explicit Signer(int32_t validFrom = 946684800, int32_t validTo = 1893456000) {
        // writeTestKey gives only the bare name of the key, so folder and extension are added here
        // to form the path the settings hold.
        settings.DefZIPKeyFile = settings.SigFolder +
                                 writeTestKey(settings.SigFolder, 0, "secret", validFrom, validTo) +
                                 ".key";
        settings.TextModeExts = ".txt;.htm;.html;";
        settings.SerialNumber = 7;
        settings.DefYourname = "Ann Author";  // the signer information the window composes
        platform::createFolder(root + "out");
        writeFileText(input, "Hello,\r\nworld.\r\n");
    }

    // Queues the pass phrase, the input and one save-dialog answer.
    void pick(const std::string& out, bool textMode, int filterIndex = 0) {
        // Answers are queued in the order the run asks for them: pass phrase, file to sign, save
        // name. Once a run has signed, the same window does not ask for the pass phrase again, so
        // a second signing queues its two dialogs without pick.
        ui.answerPassPhrase("secret");
        ui::FileDialogResult in;
        in.paths = {input};
        ui.answerFile(in);
        save(out, textMode, filterIndex);
    }
    void save(const std::string& out, bool textMode, int filterIndex = 0) {
        ui::FileDialogResult r;
        r.paths = {out};
        // The check box carries the text mode choice, and the filter index decides how a name
        // typed without an extension is completed.
        r.checkBoxState = textMode;
        r.filterIndex = filterIndex;
        ui.answerFile(r);
    }
};

// "" when the file's trailer verifies.
std::string verify(const std::string& path, testtrailer::ReadTrailer& t) {
    // Parsing comes first because the check works on the fields it fills in. A parsing problem is
    // returned as it is and the check is skipped; otherwise t stays filled for the caller's own
    // expectations.
    std::string bytes = readFileText(path);
    std::string problem = testtrailer::parseTrailer(bytes, t);
    return problem.empty() ? testtrailer::checkTrailer(bytes, t) : problem;
}

TEST(SignOtherFilesTest, SignsInTextModeLearnedFromTheExtension) {
    Signer s;
    platform::FileTimes times;
    // A fixed time in the past gives the later comparison its meaning: an output that merely kept
    // its own write time would show the present instead.
    times.creation = times.lastAccess = times.lastWrite = platform::fileTimeFromUnix(1200000000);
    ASSERT_TRUE(platform::setFileTimes(s.input, times));
    SigningWindow w(s.ui, s.settings);
    w.open();
    ASSERT_TRUE(w.signatureUsable);

    s.pick(s.output, true);
    signOtherFiles(packagingContextOf(w));
    ASSERT_EQ(s.ui.fileDialogs.size(), 2u);
    // Dialog 0 picked the input and dialog 1 the output. The box is already checked when the
    // second one opens, because .txt is in TextModeExts.
    const ui::FileDialogRequest& saveDialog = s.ui.fileDialogs[1];
    EXPECT_EQ(saveDialog.title, "Save Signed File As...");
    EXPECT_TRUE(saveDialog.checkBoxState);
    EXPECT_EQ(saveDialog.checkBoxText, "Sign File in Text Mode");
    EXPECT_EQ(saveDialog.helpTopic, 131221);
    ASSERT_EQ(saveDialog.filters.size(), 2u);
    EXPECT_EQ(saveDialog.filters[0].description, "(*.txt)");
    EXPECT_EQ(saveDialog.filters[0].pattern, "*.txt");

    testtrailer::ReadTrailer t;
    ASSERT_EQ(verify(s.output, t), "");
    // Text mode gives a 'T' block and binary mode a 'B' block. The certificate block is 'U' while
    // the key has no notarization and 'C' once it has one.
    EXPECT_EQ(t.sigBlock, 'T');
    EXPECT_EQ(t.certBlock, 'U');
    // The name follows directly after the heading line, which is 54 characters long: 5 dashes, 34
    // characters of title, 5 dashes, 5 for the version and 5 dashes.
    EXPECT_EQ(t.certificateBytes.find("\r\nName:Ann Author\r\n"), 54u);
    EXPECT_EQ(t.fileName, "readme.txt");
    // The signature carries the number that was current before the run, and the counter then moves
    // on: 7 in the trailer, 8 in the settings and in the window.
    EXPECT_EQ(t.serialNumber, 7u);
    EXPECT_EQ(s.settings.SerialNumber, 8);
    EXPECT_EQ(w.serialText, "8");
    EXPECT_EQ(w.statusText, "File is successfully signed.");
    EXPECT_NE(w.messagesText.find("Start signing..\r\nFile: " + s.input +
                                  " is successfully signed and output to:\r\n" + s.output +
                                  "\r\nSerial Number: 7    Time Stamp: "),
              std::string::npos);
    platform::FileTimes outTimes;
    ASSERT_TRUE(platform::getFileTimes(s.output, outTimes));
    EXPECT_EQ(outTimes.lastWrite, times.lastWrite);
    EXPECT_EQ(s.settings.DefSignOutDir, s.root + p("out|"));
    EXPECT_TRUE(s.ui.messages.empty());

    // Unchecked once: the extension is forgotten, and the pass phrase is not asked again.
    ui::FileDialogResult in;
    in.paths = {s.input};
    s.ui.answerFile(in);
    s.save(s.output, false);
    s.ui.answer(Answer::Yes);  // the output exists now
    signOtherFiles(packagingContextOf(w));
    EXPECT_EQ(s.ui.passPhrasePrompts.size(), 1u);
    EXPECT_EQ(s.settings.TextModeExts, ".htm;.html;");
    ASSERT_EQ(verify(s.output, t), "");
    // The same .txt input now gives a binary signature, so the state of the box decides the mode
    // and the extension only presets it.
    EXPECT_EQ(t.sigBlock, 'B');
    EXPECT_EQ(s.settings.SerialNumber, 9);
}

TEST(SignOtherFilesTest, MissingExtensionFollowsTheChosenFilter) {
    struct Case {
        int filterIndex;
        const char* expected;
    } cases[] = {{0, "out|signed.txt"}, {1, "out|signed"}};
    // Filter 0 is the input's own type, so "signed" becomes "signed.txt"; filter 1 leaves the name
    // as typed. A new Signer for each case keeps one case's output and settings out of the other.
    for (const Case& c : cases) {
        Signer s;
        SigningWindow w(s.ui, s.settings);
        w.open();
        s.pick(s.root + p("out|signed"), false, c.filterIndex);
        signOtherFiles(packagingContextOf(w));
        EXPECT_TRUE(platform::fileExists(s.root + p(c.expected))) << c.expected;
    }
}

TEST(SignOtherFilesTest, ExistingOutputsAreReplacedOnlyAfterYes) {
    Signer s;
    const std::string other = s.root + p("out|other.txt");
    writeFileText(other, "keep me");
    SigningWindow w(s.ui, s.settings);
    w.open();
    // The input itself (spelt in another case where the file system allows), then another file:
    // No to each shows the dialog again, Yes to the last one signs onto it.
    s.pick(s.input, true);
    s.ui.answer(Answer::No);
    s.save(other, true);
    s.ui.answer(Answer::No);
    s.save(other, true);
    s.ui.answer(Answer::Yes);
    signOtherFiles(packagingContextOf(w));
    // One question belongs to each save answer: the input refused, the other file refused, the
    // other file accepted.
    ASSERT_EQ(s.ui.messages.size(), 3u);
    EXPECT_EQ(s.ui.messages[0].text,
              s.input +
                  "\nis specified as both the input file and the output file.\n"
                  "Do you want to overwrite the original input file?");
    EXPECT_EQ(s.ui.messages[1].text, other + "\nFile already exists. Do you want to overwrite it?");
    for (const ui::Message& m : s.ui.messages) {
        EXPECT_EQ(m.title, "Save Signed File As...");
        EXPECT_EQ(m.buttons, ui::Buttons::YesNo);
        EXPECT_EQ(m.defaultButton, 1);
    }
    EXPECT_EQ(readFileText(s.input), "Hello,\r\nworld.\r\n");
    testtrailer::ReadTrailer t;
    EXPECT_EQ(verify(other, t), "");

    // Signing onto the input after Yes.
    ui::FileDialogResult in;
    in.paths = {s.input};
    s.ui.answerFile(in);
    s.save(s.input, true);
    s.ui.answer(Answer::Yes);
    signOtherFiles(packagingContextOf(w));
    EXPECT_EQ(verify(s.input, t), "");
    // Two signatures were made, with numbers 7 and 8, so 9 comes next. The answers of No used up
    // no number.
    EXPECT_EQ(s.settings.SerialNumber, 9);
}

TEST(SignOtherFilesTest, FailuresLeaveTheOutputAndTheSerialNumber) {
    Signer s;
    SigningWindow w(s.ui, s.settings);
    w.open();
    // The folder "missing" is never created, so the run gets through its dialogs and fails only
    // when the output has to be written.
    s.pick(s.root + p("missing|readme.txt"), true);
    signOtherFiles(packagingContextOf(w));
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].text, "Error Writing Output File!");
    EXPECT_EQ(s.ui.messages[0].title, "Error Writing Output File");
    EXPECT_EQ(w.statusText, "Error Writing Output File!");
    EXPECT_EQ(s.settings.SerialNumber, 7);

    // A work folder that has vanished: nothing is written anywhere.
    s.settings.workFolder = s.root + p("gone|");
    writeFileText(s.output, "old output");
    s.pick(s.output, true);
    s.ui.answer(Answer::Yes);
    signOtherFiles(packagingContextOf(w));
    // The list still holds the error of the first run. This run adds two messages: the overwrite
    // question at index 1 and the error at index 2.
    ASSERT_EQ(s.ui.messages.size(), 3u);
    EXPECT_EQ(s.ui.messages[2].title, "Error Creating Output File");
    EXPECT_EQ(readFileText(s.output), "old output");
    EXPECT_EQ(s.settings.SerialNumber, 7);
    EXPECT_TRUE(w.enabled(SigningControl::SignOther));
}

// A signature that fails its own check, and a key outside its validity, never make a signed file:
// either would be useless to every verifier (and a faulty one gives the key's factors away).
TEST(SignOtherFilesTest, FaultySignaturesAndKeysOutsideTheirValidityWriteNothing) {
    {
        Signer s;
        SigningWindow w(s.ui, s.settings);
        w.open();
        s.pick(s.output, true);
        // Flips a single bit in word 5 of the 32-word signature after it is computed and before it
        // is checked, so the check has to notice even the smallest change.
        w.signatureHooks.beforeCheck = [](uint32_t sig[32]) { sig[5] ^= 0x100u; };
        signOtherFiles(packagingContextOf(w));
        ASSERT_EQ(s.ui.messages.size(), 1u);
        EXPECT_EQ(s.ui.messages[0].text, "Error Signing file.");
        EXPECT_FALSE(platform::fileExists(s.output));
        EXPECT_EQ(s.settings.SerialNumber, 7);
        // Work files of either name pattern must be gone after the failure, not just the output.
        for (const char* scratch : {"qvn*", "XYL*"}) {
            EXPECT_TRUE(platform::findFiles(s.settings.workFolder, scratch).empty()) << scratch;
        }
    }
    struct Case {
        const char* what;
        int32_t from, to;
        const char* validity;
    } cases[] = {
        {"expired", 946684800, 1262304000,
         "Jan 01, 2000 00:00:00 UTC to Jan 01, 2010 00:00:00 UTC."},
        {"not yet valid", 2082758400, 2114380800,
         "Jan 01, 2036 00:00:00 UTC to Jan 01, 2037 00:00:00 UTC."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window's clock is not replaced here, so the present has to lie after the first range
        // and before the second for both refusals to appear.
        Signer s(c.from, c.to);
        SigningWindow w(s.ui, s.settings);
        w.open();
        s.pick(s.output, true);
        signOtherFiles(packagingContextOf(w));
        ASSERT_EQ(s.ui.messages.size(), 1u);
        EXPECT_EQ(
            s.ui.messages[0].text,
            std::string("The signature is not valid at this time. It is valid from ") + c.validity);
        EXPECT_FALSE(platform::fileExists(s.output));
        EXPECT_EQ(s.settings.SerialNumber, 7);
        EXPECT_TRUE(w.enabled(SigningControl::SignOther));
    }
}

// Confirms the abort question at the first chance the digest gives.
class AbortingUi : public ui::ScriptedUi {
  public:
    // Set once the window exists, since the window's constructor needs this Ui first. While it is
    // null the override only dispatches.
    SigningWindow* window = nullptr;
    void dispatchWaitingMessages() override {
        ScriptedUi::dispatchWaitingMessages();
        // The checking flag limits the click to the time the window is busy. The asked flag is set
        // before the click, so a nested dispatch cannot click again, and the Yes is queued first
        // because the click itself raises the question.
        if (window && window->checking && !asked) {
            asked = true;
            answer(Answer::Yes);
            window->backgroundClicked();
        }
    }
    bool asked = false;
};

TEST(SignOtherFilesTest, AnAbortDuringTheDigestLeavesEverythingAsItWas) {
    Signer s;
    // The variable shares its name with the namespace. That still compiles, because a name in
    // front of :: is looked up among namespaces and types only.
    AbortingUi ui;
    // 3 << 20 bytes is 3 MiB, which gives the digest enough work to dispatch messages on the way.
    // The assertion on ui.asked below fails if that never happened.
    std::string big(3 << 20, 'x');
    writeFileText(s.input, big);
    writeFileText(s.output, "old output");
    SigningWindow w(ui, s.settings);
    ui.window = &w;
    w.open();
    ui.answerPassPhrase("secret");
    ui::FileDialogResult in, out;
    in.paths = {s.input};
    out.paths = {s.output};
    ui.answerFile(in);
    ui.answerFile(out);
    // This Yes must be queued before signing starts, so that it is used up before the one
    // AbortingUi adds for the abort question.
    ui.answer(Answer::Yes);  // overwrite the old output
    signOtherFiles(packagingContextOf(w));
    ASSERT_TRUE(ui.asked);
    EXPECT_EQ(ui.messages.back().text,
              "I am still busy checking file data integrity... Do you want to abort the process?");
    EXPECT_EQ(w.statusText, "Operation Aborted!");
    EXPECT_NE(w.messagesText.find("\r\nOperation Aborted!\r\n"), std::string::npos);
    EXPECT_EQ(readFileText(s.output), "old output");
    EXPECT_EQ(s.settings.SerialNumber, 7);
    EXPECT_FALSE(w.checking);
    EXPECT_EQ(platform::findFiles(s.settings.workFolder, "qvn*").size(), 0u);
}

TEST(SignOtherFilesTest, AReadOnlyInputGivesAReadOnlySignedCopy) {
    Signer s;
    ASSERT_TRUE(platform::setFileAttributes(s.input, platform::kAttributeReadOnly));
    SigningWindow w(s.ui, s.settings);
    w.open();
    s.pick(s.output, true);
    signOtherFiles(packagingContextOf(w));
    testtrailer::ReadTrailer t;
    ASSERT_EQ(verify(s.output, t), "");
    uint32_t attributes = 0;
    ASSERT_TRUE(platform::getFileAttributes(s.output, attributes));
    EXPECT_TRUE(attributes & platform::kAttributeReadOnly);
    // Header word 0 holds the file attributes, so the flag is recorded in the trailer as well as
    // set on the copy.
    EXPECT_TRUE(t.header[0] & platform::kAttributeReadOnly);
    // Windows refuses to delete or overwrite a read-only file, so both are made normal again
    // before the test ends.
    platform::setFileAttributes(s.input, platform::kAttributeNormal);
    platform::setFileAttributes(s.output, platform::kAttributeNormal);
}

}  // namespace

namespace {

// The window and the console signer, given the same key, notarization, serial number and time
// stamp, write the same trailer but for the window's own SC row (and so the byte count and the
// signature that covers it).
TEST(SignOtherFilesTest, TheWindowAndTheConsoleSignerWriteTheSameTrailer) {
    Signer s;
    const SignatureKey& key = testcerts::testKey(0);
    // The certificate list has to be in place before the window opens, because open is what finds
    // the signature notarized. Key 0 is the signer, the same key that Signer wrote to disk, and
    // key 1 issues the certificate.
    ASSERT_TRUE(writeFileText(
        certificateListPathFor(s.settings.DefZIPKeyFile),
        testcerts::certificateFor(key, testcerts::testKey(1), 5, "Brantoval Test Notary",
                                  "Ann Author", "Certificate <SERIALNUM> issued <ISSUEDATE>.",
                                  1000000000)));
    platform::createFolder(s.root + "console");
    const std::string windowed = s.root + p("out|readme.txt");
    const std::string console = s.root + p("console|readme.txt");
    // Both signers read this one clock; with the real one their time stamps could differ by a
    // second or more.
    const auto clock = [] { return int64_t{1500000000}; };

    SigningWindow w(s.ui, s.settings);
    w.now = clock;
    w.open();
    ASSERT_TRUE(w.signatureNotarized);
    s.pick(windowed, false);
    signOtherFiles(packagingContextOf(w));

    // The window's run has moved the stored number on to 8. Putting 7 back lets the console signer
    // use the same number.
    ASSERT_TRUE(writeSerialNumber(7));
    SigningRequest request;
    request.keyPath = s.settings.DefZIPKeyFile;
    request.inputPath = s.input;
    request.outputPath = console;
    CliSettings cli;
    cli.tempDir = s.root;
    request.now = clock;
    EXPECT_EQ(runSigning(key, request, cli), kExitSigned);

    testtrailer::ReadTrailer a, b;
    ASSERT_EQ(verify(windowed, a), "");
    ASSERT_EQ(verify(console, b), "");
    EXPECT_TRUE(a.scRow);
    EXPECT_FALSE(b.scRow);
    EXPECT_EQ(a.fileName, b.fileName);
    // Attributes and last-write time; the creation time of a copy (where the file system keeps
    // one of its own) and the access time of the input, read twice, may differ.
    for (int i : {0, 5, 6}) EXPECT_EQ(a.header[i], b.header[i]) << "header word " << i;
    EXPECT_EQ(a.certBlock, 'C');
    EXPECT_EQ(a.certBlock, b.certBlock);
    EXPECT_EQ(a.sigBlock, b.sigBlock);
    // The console's certificate bytes must be a prefix of the window's, which go on with the extra
    // SC row.
    EXPECT_EQ(a.certificateBytes.substr(0, b.certificateBytes.size()), b.certificateBytes);
    EXPECT_TRUE(std::equal(a.modulus, a.modulus + 32, b.modulus));
    EXPECT_EQ(a.validFrom, b.validFrom);
    EXPECT_EQ(a.validTo, b.validTo);
    EXPECT_EQ(a.timeStamp, 1500000000u);
    EXPECT_EQ(b.timeStamp, a.timeStamp);
    EXPECT_EQ(a.serialNumber, 7u);
    EXPECT_EQ(b.serialNumber, a.serialNumber);
    // Everything before the trailer is the input in both.
    EXPECT_EQ(readFileText(windowed).substr(0, a.trailerStart),
              readFileText(console).substr(0, b.trailerStart));
}

}  // namespace
