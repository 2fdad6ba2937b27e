/*
 * Drives the ZIP commands and the Add Files dialog of a signing window with a scripted user, then
 * checks the disk, the log, the status line and the message boxes. A typical test builds a
 * ZipSigner, opens a SigningWindow on its ui and settings, sets filesText, queues the answers and
 * calls the operation through packagingContextOf. Answers have to be queued first, because the
 * dialogs take them while the operation runs. The abort tests click from inside message
 * dispatching, the one point where a test gets control during a running operation. Log target, ZIP
 * library and current directory outlast a test, so the fixture puts them back.
 */
#include "packaging/zip_archive.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/signing_window_context.h"
#include "crypto/pass_phrase.h"
#include "keystore/signature_id.h"
#include "signer/add_files.h"
#include "platform/files.h"
#include "tests/certs/test_keys.h"
#include "tests/signer/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"
#include "tests/trailer/trailer_reader.h"

namespace {

using ui::Answer;

// A Ui whose message dispatching can run the user's clicks while an operation is busy.
class BusyUi : public ui::ScriptedUi {
  public:
    // Empty unless a test sets it. It runs on each dispatch, so a hook that clicks needs its own
    // condition to click just once.
    std::function<void()> onDispatch;
    void dispatchWaitingMessages() override {
        ScriptedUi::dispatchWaitingMessages();
        if (onDispatch) onDispatch();
    }
};

// Members are initialised in the order written: settings needs root, and home must be read before
// a test can change the current directory. Declare a ZipSigner before the window, which uses its
// ui and settings and so has to be destroyed first.
struct ZipSigner {
    std::string root = scratchFolder();
    AppSettings settings = testSettings(root);
    BusyUi ui;
    std::string home = platform::currentDirectory();

    ZipSigner() {
        // A real key, so that the archive can be signed.
        settings.DefZIPKeyFile = settings.SigFolder + writeTestKey(settings.SigFolder, 0) + ".key";
        // The signing tests count from this value: a signed archive carries 7 and leaves 8, an
        // aborted one leaves 7.
        settings.SerialNumber = 7;
        settings.DefYourname = "Ann Author";  // the signer information the window composes
        settings.fileFilters = defaultFileFilters();
        platform::createFolder(root + "files");
        platform::createFolder(root + p("files|sub"));
        platform::createFolder(root + "out");
        // Names in filesText are relative to this folder, so a.txt there means the file written
        // below.
        settings.DefZIPCurDir = root + p("files|");
        // 3000 equal bytes shrink to almost nothing, which gives the "deflated 99%" in the
        // expected log. The 12 and 5 bytes of the other two files gain nothing and are logged as
        // stored.
        writeFileText(root + p("files|a.txt"), std::string(3000, 'a'));
        writeFileText(root + p("files|b c.txt"), "with a blank");
        writeFileText(root + p("files|sub|d.txt"), "below");
    }
    // The log test passes the address of a local context to setArchiveLog, and another test passes
    // a local ZipLibrary, so neither pointer may stay set for the next test.
    ~ZipSigner() {
        setArchiveLog(nullptr);
        useZipLibrary(nullptr);
        platform::setCurrentDirectory(home);
    }
    // Queues the path as the answer to the next file dialog; nothing is written here.
    void save(const std::string& path) {
        ui::FileDialogResult r;
        r.paths = {path};
        ui.answerFile(r);
    }
    std::string workFile(const char* name) const { return settings.workFolder + name; }
};

TEST(ZipArchive, AnOrdinaryArchiveHoldsTheListedFilesAndIsLoggedWithItsCount) {
    ZipSigner s;
    SigningWindow w(s.ui, s.settings);
    w.open();
    // Blanks and line breaks both separate names, and quotes keep a name with a blank together. "b
    // c.txt" is matched by the wild card and also named, yet it is expected in the archive once.
    w.filesText = "*.txt \"b c.txt\"\r\nsub";
    // Even without recursion, a folder that is named itself brings its contents: sub/d.txt is
    // expected below.
    w.recurse = false;
    const std::string out = s.root + p("out|plain.zip");
    s.save(out);
    CreateZipArchive(packagingContextOf(w));

    ASSERT_TRUE(platform::fileExists(out));
    EXPECT_FALSE(platform::fileExists(s.workFile(kOrdinaryZipScratch)));
    ASSERT_EQ(s.ui.fileDialogs.size(), 1u);
    EXPECT_EQ(s.ui.fileDialogs[0].title, "Save ZIP Archive As..");
    EXPECT_EQ(s.ui.fileDialogs[0].defaultExtension, "zip");
    EXPECT_EQ(s.settings.DefZIPDir, s.root + p("out|"));
    // The total of 4 includes the entry for the folder sub/ as well as the three files.
    EXPECT_EQ(w.messagesText,
              "Start compressing files..\r\n"
              "  adding: a.txt (deflated 99%)\r\n"
              "  adding: b c.txt (stored 0%)\r\n"
              "  adding: sub/ (stored 0%)\r\n"
              "  adding: sub/d.txt (stored 0%)\r\n"
              "Finished creating: " +
                  out + ".\r\nTotal 4 files added.\r\n");
    EXPECT_EQ(w.statusText, "ZIP file successfully created.");
    EXPECT_TRUE(s.ui.messages.empty());
    // One dispatch for each of the four logged entries is the minimum; other steps may add more,
    // so the count is not exact.
    EXPECT_GE(s.ui.dispatchCount, 4);
    EXPECT_TRUE(w.enabled(SigningControl::OrdinaryZip));
}

TEST(ZipArchive, FileListAndLibraryProblemsStopBeforeTheSaveDialog) {
    ZipLibrary missing;
    // A null library keeps the ordinary one in use, so those cases reach the file list checks. In
    // the second case the quotes are even in number but the pair spans a line break, which must
    // still count as unmatched. An empty text means that only the title is compared.
    struct Case {
        std::string files;
        const ZipLibrary* library;
        std::string text, title;
    } cases[] = {
        {" \r\n  \n", nullptr, "No file to process. Please specify files to compress.",
         "No File to Process"},
        {"\"a.txt\r\nb.txt\"", nullptr, "Error in file names. Double quotes(\") not matched.",
         "Error in File Names"},
        {"a.txt \"b", nullptr, "Error in file names. Double quotes(\") not matched.",
         "Error in File Names"},
        {"a.txt", &missing, "", "ZIP Library Missing"},
    };
    for (const Case& c : cases) {
        ZipSigner s;
        useZipLibrary(c.library);
        SigningWindow w(s.ui, s.settings);
        w.open();
        w.filesText = c.files;
        // Both commands must give the same warnings. They share one ui, so the messages are
        // cleared to make the count of one apply to each call.
        for (auto operation : {CreateZipArchive, CreateSignedZipArchive}) {
            s.ui.messages.clear();
            operation(packagingContextOf(w));
            ASSERT_EQ(s.ui.messages.size(), 1u) << c.files;
            if (!c.text.empty()) {
                EXPECT_EQ(s.ui.messages[0].text, c.text);
            }
            EXPECT_EQ(s.ui.messages[0].title, c.title);
            EXPECT_EQ(s.ui.messages[0].icon, ui::Icon::Warning);
            EXPECT_TRUE(s.ui.fileDialogs.empty());
            EXPECT_TRUE(w.enabled(SigningControl::OrdinaryZip));
        }
    }
}

TEST(ZipArchive, AnAbortDuringCompressionLeavesNothingAtTheDestination) {
    ZipSigner s;
    SigningWindow w(s.ui, s.settings);
    w.open();
    w.filesText = "*.txt sub";
    const std::string out = s.root + p("out|aborted.zip");
    // With a file already in place, the test can tell an untouched destination from one that was
    // overwritten or deleted.
    writeFileText(out, "older archive");
    s.save(out);
    s.ui.answer(Answer::Yes);  // "Abort Operation?"
    s.ui.onDispatch = [&] {
        // The zipping flag picks the moment, and abortRequested stops further clicks once the Yes
        // is taken, so the single queued answer is enough.
        if (w.zipping && !w.abortRequested) w.backgroundClicked();
    };
    CreateZipArchive(packagingContextOf(w));
    EXPECT_EQ(readFileText(out), "older archive");
    EXPECT_FALSE(platform::fileExists(s.workFile(kOrdinaryZipScratch)));
    EXPECT_EQ(w.statusText, "Operation Aborted!");
    EXPECT_NE(w.messagesText.find("\r\nOperation Aborted!\r\n"), std::string::npos);
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].title, "Abort Operation?");
}

TEST(ZipArchive, ADestinationThatCannotBeWrittenIsReported) {
    ZipSigner s;
    SigningWindow w(s.ui, s.settings);
    w.open();
    w.filesText = "a.txt";
    // The fixture creates "files" and "out" but no "missing" folder, so the archive cannot be put
    // there. The scratch file must go on this path too.
    const std::string out = s.root + p("missing|x.zip");
    s.save(out);
    CreateZipArchive(packagingContextOf(w));
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].text, "Error Writing Output File!");
    EXPECT_EQ(s.ui.messages[0].title, "Error Writing Output File");
    EXPECT_EQ(w.statusText, "Error Writing Output File!");
    EXPECT_FALSE(platform::fileExists(out));
    EXPECT_FALSE(platform::fileExists(s.workFile(kOrdinaryZipScratch)));
}

TEST(ZipArchive, ASignedArchiveVerifiesAndAdvancesTheSerialNumber) {
    ZipSigner s;
    SigningWindow w(s.ui, s.settings);
    w.open();
    // Without a usable signature the later checks would fail for an unrelated reason, so the test
    // stops here.
    ASSERT_TRUE(w.signatureUsable);
    w.filesText = "a.txt";
    const std::string out = s.root + p("out|signed.zip");
    s.ui.answerPassPhrase("secret");
    s.save(out);
    ui::RecordingProgress* bar = nullptr;
    // Ownership of the progress object passes to the caller, which may have destroyed it by the
    // time the operation returns. The raw pointer therefore only shows that one was made and must
    // not be dereferenced afterwards.
    w.showStatusProgress = [&] {
        auto made = std::make_unique<ui::RecordingProgress>();
        bar = made.get();
        return std::unique_ptr<ui::Progress>(std::move(made));
    };
    CreateSignedZipArchive(packagingContextOf(w));

    // The streamed part is evaluated only when the expectation fails, so at(0) is not reached on
    // an empty list.
    EXPECT_TRUE(s.ui.messages.empty()) << s.ui.messages.at(0).text;
    EXPECT_EQ(s.ui.fileDialogs.at(0).title, "Save Signed ZIP Archive As..");
    EXPECT_EQ(s.settings.DefSZIPDir, s.root + p("out|"));
    testtrailer::ReadTrailer t;
    std::string bytes = readFileText(out);
    // Both trailer helpers return an error text that is empty on success. Parsing is asserted
    // because the checks after it read t.
    ASSERT_EQ(testtrailer::parseTrailer(bytes, t), "");
    EXPECT_EQ(testtrailer::checkTrailer(bytes, t), "");
    EXPECT_NE(t.certificateBytes.find("\r\nName:Ann Author\r\n"), std::string::npos);
    // The archive carries the number that was current when signing began; the setting and the
    // window move on to 8 afterwards.
    EXPECT_EQ(t.serialNumber, 7u);
    EXPECT_EQ(s.settings.SerialNumber, 8);
    EXPECT_EQ(w.serialText, "8");
    EXPECT_NE(w.messagesText.find(
                  "Files compressed: 1\r\nStart signing archive...\r\nSigned ZIP archive: " + out),
              std::string::npos);
    EXPECT_NE(w.messagesText.find(" is successfully created.\r\nSerial Number: 7    Time Stamp: "),
              std::string::npos);
    EXPECT_EQ(w.statusText, "Signed ZIP archive is successfully created.");
    ASSERT_NE(bar, nullptr);
    for (const char* f : {kSignedZipScratch, kSignedZipCertificates}) {
        EXPECT_FALSE(platform::fileExists(s.workFile(f))) << f;
    }
    EXPECT_TRUE(platform::findFiles(s.settings.workFolder, "XYL*").empty());

    // A changed byte of the archive fails the check.
    bytes[10] ^= 1;
    // t still describes the unaltered archive, so the error can come only from the flipped bit.
    EXPECT_NE(testtrailer::checkTrailer(bytes, t), "");
}

TEST(ZipArchive, AbortsWhileCompressingOrSigningLeaveTheSerialNumber) {
    for (bool duringSigning : {false, true}) {
        SCOPED_TRACE(duringSigning);
        ZipSigner s;
        SigningWindow w(s.ui, s.settings);
        w.open();
        w.filesText = "a.txt";
        const std::string out = s.root + p("out|signed.zip");
        s.ui.answerPassPhrase("secret");
        s.save(out);
        s.ui.answer(Answer::Yes);
        s.ui.onDispatch = [&] {
            // The two flags mark the two phases, so one loop covers an abort in each. The first
            // click leaves a message in the list, which keeps the hook from clicking again.
            bool busy = duringSigning ? w.checking : w.zipping;
            if (busy && s.ui.messages.empty()) w.backgroundClicked();
        };
        CreateSignedZipArchive(packagingContextOf(w));
        EXPECT_FALSE(platform::fileExists(out));
        EXPECT_NE(w.messagesText.find("\r\nOperation Aborted!\r\n"), std::string::npos);
        EXPECT_EQ(s.settings.SerialNumber, 7);
        EXPECT_FALSE(platform::fileExists(s.workFile(kSignedZipScratch)));
        EXPECT_TRUE(w.enabled(SigningControl::SignedZip));
    }
}

TEST(ArchiveLog, LineEndsAreNormalisedAndTheLogStaysWithin32000Characters) {
    ZipSigner s;
    SigningWindow w(s.ui, s.settings);
    const PackagingContext logContext = packagingContextOf(w);
    setArchiveLog(&logContext);
    // The count of added files is kept between calls, so it must start at zero for the total
    // below.
    clearArchiveAddedFiles();
    // A lone CR, a lone LF and a CRLF pair each become one CRLF, so "two\n\nthree" keeps its empty
    // line and an existing pair is not doubled.
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        {"  adding: a (stored 0%)\n", "  adding: a (stored 0%)\r\n"},
        {"updating: b\r\n", "updating: b\r\n"},
        {"one\rtwo\n\nthree\r", "one\r\ntwo\r\n\r\nthree\r\n"},
        {" adding: not counted\n", " adding: not counted\r\n"},
    };
    for (const Case& c : cases) {
        w.messagesText.clear();
        // The length argument is 0 here and the real size in the loop further down; the whole text
        // is logged either way.
        EXPECT_EQ(LogArchiveMessage(0, 0, c.text), 0);
        EXPECT_EQ(w.messagesText, c.logged);
        // The status line gets the text as it came, without the changed line ends.
        EXPECT_EQ(w.statusText, c.text);
    }
    // Counted are "  adding: " with two leading blanks and "updating: "; the line with one blank
    // is not, which leaves 2 of the 4.
    EXPECT_EQ(archiveAddedFiles(), 2);
    EXPECT_EQ(s.ui.dispatchCount, 4);

    w.messagesText.clear();
    // The lines come to roughly 89,000 characters, well past the limit, so old text has to be
    // dropped many times. The size is checked after each message, not just at the end.
    for (int i = 0; i < 3000; ++i) {
        std::string line = "line " + std::to_string(i) + " of the archive log\n";
        LogArchiveMessage(0, static_cast<int>(line.size()), line.c_str());
        ASSERT_LE(w.messagesText.size(), kLogLimit);
    }
    EXPECT_EQ(w.messagesText.find("line 0 "), std::string::npos);  // the oldest went first
    EXPECT_NE(w.messagesText.find("line 2999 of the archive log\r\n"), std::string::npos);
    EXPECT_EQ(w.messagesText.compare(0, 5, "line "), 0);  // cut at a line's start
}

TEST(AddFiles, TheDialogAddsFilesRelativelyOrAWildCardWithItsFilter) {
    ZipSigner s;
    SigningWindow w(s.ui, s.settings);
    w.open();
    const std::string base = s.settings.DefZIPCurDir;
    ui::FileDialogResult picked;
    // The first two lie below the base folder and are added by relative name; the third lies
    // outside and keeps its full path.
    picked.paths = {base + "a.txt", base + "b c.txt", s.root + p("out|x.txt")};
    picked.folder = base;
    s.ui.answerFile(picked);
    browseAndAdd(w);
    ASSERT_EQ(s.ui.fileDialogs.size(), 1u);
    const ui::FileDialogRequest& r = s.ui.fileDialogs[0];
    EXPECT_EQ(r.title, "Add Files to be Compressed");
    EXPECT_EQ(r.okButtonText, "Add");
    EXPECT_EQ(r.selectionBufferSize, 50000u);
    EXPECT_EQ(r.wildCardLabel, "File Name with Wild Cards:");
    EXPECT_EQ(r.addAllButtonText, "Add All (wiith wild cards)");
    EXPECT_TRUE(r.allowMultiple);
    ASSERT_TRUE(r.wildCardText);
    EXPECT_EQ(r.wildCardText(base + "sub", "*.c", 0), p("sub|*.c"));
    std::string outside = s.root + p("out|x.txt");
    // The scratch folder's length differs between machines, so the separator is worked out: a path
    // of 24 characters stays on the line (24 + 25 = 49), a longer one starts a new line.
    std::string joined = outside.size() + 25 > 49 ? "\r\n" : " ";
    EXPECT_EQ(w.filesText, " a.txt \"b c.txt\"" + joined + outside);

    ui::FileDialogResult all;
    // With addAll set, the folder and the typed pattern are used and no paths are given.
    all.addAll = true;
    all.folder = base + "sub";
    all.nameText = "*.log";
    s.ui.answerFile(all);
    w.filesText.clear();
    browseAndAdd(w);
    EXPECT_EQ(w.filesText, " " + p("sub|*.log"));
    EXPECT_EQ(w.defaultFolder, base + p("sub|"));
    // The filters are zero-terminated strings laid end to end. Each step skips one string and its
    // zero, so two steps reach the third string, where the pattern just used is expected.
    const char* second = s.settings.fileFilters.data();
    second += std::strlen(second) + 1;
    second += std::strlen(second) + 1;
    EXPECT_STREQ(second, "*.log");

    struct Failure {
        int error;
        const char* text;
        const char* title;
    } failures[] = {
        {ui::kFileDialogBufferTooSmall,
         "You have selected too many files.\nPlease select less and try again.",
         "Too Many Files Selected"},
        {ui::kFileDialogFailed, "Error opening files!", "File Open Error"},
    };
    // Each error code must give exactly one message, so the list is emptied before each round.
    for (const Failure& f : failures) {
        s.ui.messages.clear();
        ui::FileDialogResult failed;
        failed.error = f.error;
        s.ui.answerFile(failed);
        browseAndAdd(w);
        ASSERT_EQ(s.ui.messages.size(), 1u);
        EXPECT_EQ(s.ui.messages[0].text, f.text);
        EXPECT_EQ(s.ui.messages[0].title, f.title);
    }
}

}  // namespace
