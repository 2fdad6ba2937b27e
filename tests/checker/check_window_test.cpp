// The verifier window's logic with the scripted Ui: its result for each kind of file, the worker's
// progress and Cancel, the buttons, and the program's command line.
#include "checker/check_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "checker/command_line.h"
#include "keystore/signature_id.h"
#include "signer/help_topics.h"
#include "tests/support/scripted_ui.h"
#include "tests/verify/signed_files.h"

using namespace testverify;
using testcerts::testKey;

namespace {

// The ID is derived from the modulus and both validity bounds, passed in the order from, to. The
// buffer has one char beyond kSignatureIdLength for the terminating zero, which the conversion to
// std::string on return relies on.
std::string idOf(const SignatureKey& key) {
    char id[kSignatureIdLength + 1];
    const int32_t validity[2] = {key.validFrom, key.validTo};
    signatureIdOf(key.modulus, validity, id);
    return id;
}

// The window thread's side of the worker's notices: they queue here and are handed to the window
// one at a time, as the view's message loop does.
class Notices {
  public:
    // The callback captures this object, so it must stay where it is for as long as the window can
    // post. It may run on the worker's thread, so it does no more than queue the pair and wake
    // runCheck.
    void attach(CheckWindow& w) {
        w.postNotice = [this](CheckNotice n, int value) {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.emplace_back(n, value);
            ready_.notify_one();
        };
    }
    // Delivers notices until the check has finished; onProgress sees each progress figure.
    void runCheck(CheckWindow& w, const std::function<void(int)>& onProgress = {}) {
        // This loop blocks when no notice comes, so call it only after something has started a
        // check.
        for (;;) {
            std::pair<CheckNotice, int> next;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // The predicate covers a notice queued before the wait begins, as well as a
                // wake-up without one. The lock ends with this block, so the worker can go on
                // posting while the window handles the notice.
                ready_.wait(lock, [this] { return !queue_.empty(); });
                next = queue_.front();
                queue_.pop_front();
            }
            // A figure is recorded and shown to onProgress before the window gets it, so a Cancel
            // pressed from onProgress comes ahead of the window's own handling of that figure.
            if (next.first == CheckNotice::Progress) {
                progress.push_back(next.second);
                if (onProgress) onProgress(next.second);
            }
            w.notice(next.first, next.second);
            // A Finished notice is not enough to stop: if another file was opened meanwhile, it
            // may belong to the old check while the window is already busy with the new one.
            // Returning then would leave the new check's notices undelivered.
            if (next.first == CheckNotice::Finished && !w.checking()) return;
        }
    }
    // Figures run up to 1000 for a file read to its end. They are appended and never cleared, so a
    // test that looks at back() for a second check uses a new Checker.
    std::vector<int> progress;

  private:
    // Guards queue_ alone; progress is touched just by the thread that calls runCheck.
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::pair<CheckNotice, int>> queue_;
};

// Bundles a window with its scripted Ui and notice queue. Members are built in declaration order
// and destroyed in reverse, so ui exists before the window is given it and both helpers are still
// there while the window is torn down.
struct Checker {
    explicit Checker(TrustedNotaries trusted = {}, CheckerSettings settings = {})
        : window(ui, settings, std::move(trusted)) {
        notices.attach(window);
        // A fixed time keeps results that depend on key validity the same on whatever day the
        // tests run.
        window.clock = [] { return kNow; };
    }
    // Returns once the check has finished, so callers can read the window's results directly.
    void check(const std::string& path) {
        window.open(path);
        notices.runCheck(window);
    }
    ui::ScriptedUi ui;
    Notices notices;  // outlives the window, whose worker may still post as it stops
    CheckWindow window;
};

// Tests that need two files side by side pass different names, as with big.bin and small.txt;
// without a name the file is file.bin.
std::string saved(const std::string& bytes, const std::string& name = "file.bin") {
    const std::string path = scratchFolder() + name;
    writeFileText(path, bytes);
    return path;
}

// Trust is given by notary ID alone, leaving signers and notaryKeys as they are by default. The
// source text is what the window shows after "Trusted notaries: ".
TrustedNotaries trusting(const std::string& id) {
    TrustedNotaries t;
    t.list.notaries = {id};
    t.source = "test list";
    return t;
}

}  // namespace

TEST(CheckWindow, EachKindOfFileGetsItsResultLine) {
    SignedFile plain;
    plain.content = "Dear reader,\r\n";
    SignedFile notarized = plain;
    notarized.flags = TRAILER_NOTARIZED;
    // Key 1 issues this certificate for key 0, the key that signs. Since key 1 is the notary
    // trusted below, this is the one case that can come out Valid.
    notarized.certificate = certificate(testKey(0), testKey(1), 7);
    SignedFile unnotarized = plain;
    unnotarized.certificate = signerBlock("Alice Author", "Main St. 1\r\nTown");
    // The bit is flipped after signing, so the signature still belongs to the old bytes.
    const std::string changed = [&] {
        std::string s = sign(plain);
        s[3] ^= 1;
        return s;
    }();
    struct Case {
        std::string what, bytes;
        Verdict verdict;
    } cases[] = {
        {"notarized by the trusted notary", sign(notarized), Verdict::Valid},
        {"signer's own statement", sign(unnotarized), Verdict::Untrusted},
        {"no certificate block", sign(plain), Verdict::Untrusted},
        {"changed", changed, Verdict::Changed},
        {"unsigned", "just some bytes\r\n", Verdict::Unsigned},
        {"data after", sign(plain) + "PK\x03\x04 more", Verdict::DataAfterSignature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Checker for each case keeps messages and results of one file from showing up in
        // the next. The same notary is trusted throughout, so the verdicts differ because of the
        // files alone.
        Checker k(trusting(idOf(testKey(1))));
        k.check(saved(c.bytes, "signed file.txt"));
        EXPECT_EQ(k.window.checked.verdict, c.verdict) << k.window.details;
        EXPECT_EQ(k.window.resultLine, verdictText(c.verdict).line);
        EXPECT_EQ(k.window.fileName, "signed file.txt");
        // The size shown is that of the whole file, with the signature and any bytes appended
        // after it.
        EXPECT_NE(k.window.details.find("Size: " + byteCountText(int64_t(c.bytes.size()))),
                  std::string::npos);
        // Verdicts appear in the window itself; even a changed file raises no message box.
        EXPECT_TRUE(k.ui.messages.empty());
    }
}

TEST(CheckWindow, DetailsNameTheSignerNotariesAndTheListUsed) {
    SignedFile f;
    f.content = "Dear reader,\r\n";
    f.flags = TRAILER_NOTARIZED;
    // Two certificates for the same signer are simply concatenated, and the details number them in
    // that order. The last argument supplies the serial number, 7 for the first, and also the
    // number in the notary's name, "Notary 8" for the second.
    f.certificate = certificate(testKey(0), testKey(1), 7) + certificate(testKey(0), testKey(2), 8);
    Checker k(trusting(idOf(testKey(2))));
    k.check(saved(sign(f)));
    const std::string& d = k.window.details;
    EXPECT_NE(d.find("Signature ID: " + idOf(testKey(0))), std::string::npos) << d;
    EXPECT_NE(d.find("Key valid from "), std::string::npos);
    // This serial number belongs to the signature. It is separate from the certificates' 7 and 8.
    EXPECT_NE(d.find("Signed Nov 14, 2023 22:13:20 GMT, serial number 42"), std::string::npos);
    EXPECT_NE(d.find("Notary certificate 2:\n  Notary: Notary 8 (notary ID " + idOf(testKey(2))),
              std::string::npos);
    EXPECT_NE(d.find("  Certified name and e-mail: Alice\n  Serial number 7, issued Dec 13, 2015"),
              std::string::npos);
    EXPECT_NE(d.find("Trusted notaries: test list"), std::string::npos);
    EXPECT_EQ(k.window.trustedLine, "Trusted notaries: test list");

    SignedFile u;
    u.content = "x";
    // The name carries a terminal escape sequence. The details must show the escape character as
    // "?" and keep the printable rest, giving "Mallory?[2J", while the address's line break
    // becomes two indented lines.
    u.certificate = signerBlock("Mallory\x1b[2J", "Main St. 1\r\nTown");
    Checker s;
    s.check(saved(sign(u)));
    EXPECT_NE(s.window.details.find("Signer information (the signer's own statement, not "
                                    "confirmed by a notary):\n  Name: Mallory?[2J\n"
                                    "  Main St. 1\n  Town\n"),
              std::string::npos)
        << s.window.details;
}

TEST(CheckWindow, ProgressGrowsAndCancelStopsTheCheck) {
    // Large enough for many progress steps, and unsigned, so the whole file is read.
    const std::string path = saved(std::string(24 << 20, 'x'));
    Checker k;
    k.window.open(path);
    EXPECT_TRUE(k.window.checking());
    k.notices.runCheck(k.window, [&](int permille) {
        // The test is >= because a progress step may jump past exactly 100. Cancelling at a tenth
        // leaves most of the 24 MiB unread, and pressing it again for later queued figures must do
        // no harm.
        if (permille >= 100) k.window.cancelPressed();
    });
    EXPECT_TRUE(k.window.checked.cancelled);
    EXPECT_EQ(k.window.resultLine, kCancelledLine);
    // An empty vector has no back(), so this must stop the test before the next line.
    ASSERT_FALSE(k.notices.progress.empty());
    EXPECT_LT(k.notices.progress.back(), 1000);

    // Uncancelled, the same file reads to the end.
    Checker whole;
    // The second Checker starts with an empty progress list, so its last figure comes from this
    // check.
    whole.check(path);
    EXPECT_EQ(whole.window.checked.verdict, Verdict::Unsigned);
    EXPECT_EQ(whole.notices.progress.back(), 1000);
}

TEST(CheckWindow, ANewFileWhileCheckingStopsTheOldCheckAndChecksTheNew) {
    const std::string big = saved(std::string(24 << 20, 'x'), "big.bin");
    SignedFile f;
    f.content = "small";
    const std::string small = saved(sign(f), "small.txt");
    Checker k;
    k.window.open(big);
    // The drop comes before any notice of the first check has been delivered. Of the two dropped
    // files the first is taken, so big.bin coming second must not win.
    k.window.filesDropped({small, big});
    k.notices.runCheck(k.window);
    EXPECT_EQ(k.window.fileName, "small.txt");
    // The file is signed but has no certificate, hence Untrusted; big.bin would have given
    // Unsigned.
    EXPECT_EQ(k.window.checked.verdict, Verdict::Untrusted);
}

TEST(CheckWindow, OpenDialogDropCopyLookUpAndHelp) {
    SignedFile f;
    f.content = "Dear reader,\r\n";
    const std::string path = saved(sign(f), "a.txt");
    CheckerSettings settings;
    settings.idLookupUrl = "http://ids.brantoval.example/";
    Checker k({}, settings);
    // An empty path starts no check and shows the welcome line, so no runCheck follows.
    k.window.open("");
    EXPECT_EQ(k.window.resultLine, CheckWindow::kWelcomeLine);
    EXPECT_FALSE(k.window.lookUpAvailable());
    k.window.copyDetailsPressed();  // nothing checked: nothing to copy
    EXPECT_EQ(k.ui.clipboard, "");

    ui::FileDialogResult chosen;
    chosen.paths = {path};
    // The answer has to be in place before the button is pressed. The later press without one acts
    // as a cancelled dialog.
    k.ui.answerFile(chosen);
    k.window.openAnotherPressed();
    k.notices.runCheck(k.window);
    ASSERT_EQ(k.ui.fileDialogs.size(), 1u);
    EXPECT_EQ(k.ui.fileDialogs[0].title, CheckWindow::kOpenTitle);
    EXPECT_EQ(k.window.fileName, "a.txt");

    k.window.copyDetailsPressed();
    EXPECT_EQ(k.ui.clipboard, k.window.details);
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(k.ui.clipboard.rfind("File: " + path + "\n", 0), 0u);

    ASSERT_TRUE(k.window.lookUpAvailable());
    k.window.lookUpPressed();
    // The configured address already ends in a slash, so "id/" and the ID follow without a second
    // one.
    EXPECT_EQ(k.ui.browserAddresses,
              std::vector<std::string>{"http://ids.brantoval.example/id/" + idOf(testKey(0))});
    k.ui.browserStarts = false;
    k.window.lookUpPressed();
    // Exactly one message also shows that the first, successful look-up raised none.
    ASSERT_EQ(k.ui.messages.size(), 1u);
    EXPECT_EQ(k.ui.messages[0].icon, ui::Icon::Error);

    k.window.helpPressed();
    EXPECT_EQ(k.ui.helpTopics, std::vector<int>{kHelpVerifier});

    // A cancelled Open dialog keeps the result; a dropped unsigned file replaces it.
    k.window.openAnotherPressed();
    EXPECT_EQ(k.window.fileName, "a.txt");
    k.window.filesDropped({saved("plain", "b.txt")});
    k.notices.runCheck(k.window);
    EXPECT_EQ(k.window.checked.verdict, Verdict::Unsigned);
    EXPECT_FALSE(k.window.lookUpAvailable());  // no trailer, no ID

    bool closed = false;
    k.window.closeWindow = [&] { closed = true; };
    k.window.closePressed();
    EXPECT_TRUE(closed);
}

TEST(CheckWindow, MissingFilesAndUnreadableTrustedLists) {
    Checker k;
    k.check(scratchFolder() + "gone.exe");
    EXPECT_EQ(k.window.checked.verdict, Verdict::ReadError);
    EXPECT_NE(k.window.details.find("Reason: no such file"), std::string::npos);

    CheckerSettings settings;
    settings.trustedList = scratchFolder() + "trusted.txt";
    // The list is named in the settings but not written yet, which gives a problem text and not an
    // empty list taken as valid.
    EXPECT_EQ(loadTrustedNotaries(settings).problem, "it cannot be read");
    writeFileText(settings.trustedList, "# ours\n" + idOf(testKey(1)) + "\nnonsense\n");
    TrustedNotaries bad = loadTrustedNotaries(settings);
    EXPECT_EQ(bad.problem, "line 3 is not a signature ID");
    EXPECT_TRUE(bad.list.signers.empty() && bad.list.notaries.empty());
    Checker b(bad);
    b.window.open("");
    EXPECT_EQ(b.window.trustedLine, "Trusted notaries: " + settings.trustedList +
                                        " (not used: line 3 is not a signature ID)");
    // A bare ID on a line goes into list.signers.
    writeFileText(settings.trustedList, "# ours\n" + idOf(testKey(1)) + "\n");
    EXPECT_EQ(loadTrustedNotaries(settings).list.signers,
              std::vector<std::string>{idOf(testKey(1))});

    // A base address without a final slash gets one before "id/".
    EXPECT_EQ(idLookupAddress("http://d.example/dir", "ID"), "http://d.example/dir/id/ID");
}

TEST(CheckerCommandLine, OneFileOrHelpOrVersion) {
    // With two files the first is still stored beside the problem text, whereas an unknown option
    // leaves the file empty.
    struct Case {
        std::vector<std::string> args;
        std::string file, problem;
        bool help, version;
    } cases[] = {
        {{}, "", "", false, false},
        {{"C:\\My Files\\a b.exe"}, "C:\\My Files\\a b.exe", "", false, false},
        {{"--help"}, "", "", true, false},
        {{"/?"}, "", "", true, false},
        {{"--version"}, "", "", false, true},
        {{"a.txt", "b.txt"}, "a.txt", "one file at a time", false, false},
        {{"--quiet"}, "", "unknown option --quiet", false, false},
    };
    for (const Case& c : cases) {
        const CheckerOptions o = parseCheckerCommandLine(c.args);
        EXPECT_EQ(o.file, c.file);
        EXPECT_EQ(o.problem, c.problem);
        EXPECT_EQ(o.help, c.help);
        EXPECT_EQ(o.version, c.version);
    }
}

TEST(CheckWindow, WithoutAListTheMakersNotaryIsTrusted) {
    // Default settings name no list file, which selects the built-in notary.
    const TrustedNotaries maker = loadTrustedNotaries(CheckerSettings());
    EXPECT_EQ(maker.problem, "");
    ASSERT_EQ(maker.list.notaryKeys.size(), 1u);
    // The key and the trusted IDs are separate lists. This ties them together: the built-in key's
    // ID must also be among the notaries.
    EXPECT_NE(std::find(maker.list.notaries.begin(), maker.list.notaries.end(),
                        maker.list.notaryKeys[0].id),
              maker.list.notaries.end());
    EXPECT_EQ(maker.source, "the maker's notary, Brantoval Digital Notary (built in)");

    // A file notarized by another notary is valid, but not notarized by a trusted one.
    SignedFile f;
    f.content = "Dear reader,\r\n";
    f.flags = TRAILER_NOTARIZED;
    f.certificate = certificate(testKey(0), testKey(1), 7);
    // Key 1's ID is not in the built-in list, so its certificate does not raise the verdict above
    // Untrusted.
    Checker k(maker);
    k.check(saved(sign(f)));
    EXPECT_EQ(k.window.checked.verdict, Verdict::Untrusted);
    EXPECT_EQ(k.window.trustedLine,
              "Trusted notaries: the maker's notary, Brantoval Digital Notary (built in)");
}
