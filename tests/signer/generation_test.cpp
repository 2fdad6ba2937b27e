/*
 * Runs signature generation from the two opening dialogs to the stored key file, with a scripted
 * Ui, a fixed clock and a fixed random source, so that the expected key can be computed again and
 * compared. The worker posts its notices into a NoticeQueue, and the test thread takes them out
 * and hands them to the status window; the test therefore chooses whether a notice comes before or
 * after a pass phrase. Storing is one more posted step, which the fixture merely counts until a
 * test calls storeNewSignature. releaseWorker can hold the worker in its prime search.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>

#include "crypto/pass_phrase.h"
#include "keystore/key_file.h"
#include "keystore/signature_id.h"
#include "platform/files.h"
#include "signer/entropy_dialog.h"
#include "signer/generation.h"
#include "signer/generation_summary.h"
#include "signer/steps_window.h"
#include "signer/validity_dialog.h"
#include "tests/signer/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

namespace {

using ui::Answer;

// ------------------------------------------------------------------ entropy pool

TEST(EntropyDialogTest, SamplesLandAtTheirWordAndShift) {
    // Four samples share one 32-bit word: sample s goes to word s / 4, with x shifted by 8 * (s %
    // 4) bits and y by 8 more, modulo 32. Sample 3 with 0x12 and 0x34 gives 0x12000000 + 0x34. For
    // x = -1 and y = 1 the sum 0xFFFFFFFF + 0x100 keeps only 0x000000FF.
    struct Case {
        int sample;
        int32_t x, y;
        int word;
        uint32_t expected;
    } cases[] = {
        {0, 0x12, 0x34, 0, 0x00003412},     // x at bit 0, y at bit 8
        {3, 0x12, 0x34, 0, 0x12000034},     // x at bit 24, y wraps round to bit 0
        {4, 0x12, 0x34, 1, 0x00003412},     // the next word starts
        {127, 0x56, 0x78, 31, 0x56000078},  // the last sample
        {0, -1, 1, 0, 0x000000FF},          // signed coordinates, the sum wraps
    };
    for (const Case& c : cases) {
        EntropyDialog d;
        bool closed = false;
        // One message in three is a sample, starting with the second. Messages 2, 5 and so on up
        // to 383 are samples 0 to 127, since (383 - 2) / 3 = 127, so the dialog must report that
        // it is full at message 383 and not earlier.
        for (int m = 1; m <= 383; ++m) {
            bool sample = m % 3 == 2;
            bool mine = sample && (m - 2) / 3 == c.sample;
            // Moves between samples carry values that must not reach the pool.
            closed = d.mouseMoved(mine ? c.x : sample ? 0 : 999, mine ? c.y : sample ? 0 : 999);
            ASSERT_EQ(closed, m == 383) << "message " << m;
        }
        EXPECT_EQ(d.samples, 128);
        // The other samples were taken at (0, 0), so a non-zero value in another word means a
        // wrong index or a move between samples that was counted.
        for (int w = 0; w < 32; ++w)
            EXPECT_EQ(d.pool[w], w == c.word ? c.expected : 0u) << "sample " << c.sample;
    }
}

// ------------------------------------------------------------------ validity

const platform::LocalTime kNow{2024, 2, 29, 13, 5, 9};

TEST(ValidityDialogTest, DefaultsAreNowAndFiveYearsLater) {
    ui::ScriptedUi ui;
    ValidityDialog d(ui, kNow);
    // Five is added to the year alone, so the To boxes show February 29 although 2029 is no leap
    // year. The boxes keep that day; only the conversion to a time moves it.
    EXPECT_EQ(d.boxes, (std::array<std::string, 12>{"2024", "2", "29", "13", "5", "9", "2029", "2",
                                                    "29", "13", "5", "9"}));
    EXPECT_EQ(d.focusBox, ValidityDialog::kNoBox);
    ASSERT_TRUE(d.accept());
    EXPECT_TRUE(ui.messages.empty());
    // A day the year has not got rolls over into March.
    EXPECT_EQ(validityTimeOf(d.to), validityTimeOf({2029, 3, 1, 13, 5, 9}));
    EXPECT_GT(validityTimeOf(d.to), validityTimeOf(d.from));
}

TEST(ValidityDialogTest, BoxesAreCheckedInTheirOrderWithTheirRanges) {
    using V = ValidityDialog;
    ui::ScriptedUi ui;
    // The table's order is part of what is tested: day, month and year of From, the same of To,
    // then the times of day. It differs from the order of the boxes, which begins with the year.
    // Text that is no whole number, such as "12a" or "1.5", gets the short message, while a whole
    // number out of range, such as "-1", gets the one naming the limits.
    V d(ui, kNow);
    // Every box wrong at once; each OK reports the first one left and the test mends it.
    const struct {
        V::Box box;
        const char* bad;
        const char* message;
    } order[] = {
        {V::FromDay, "32", "Please enter an integer between 1 and 31."},
        {V::FromMonth, "", "Please enter an integer."},
        {V::FromYear, "2037", "Please enter an integer between 1970 and 2036."},
        {V::ToDay, "0", "Please enter an integer between 1 and 31."},
        {V::ToMonth, "13", "Please enter an integer between 1 and 12."},
        {V::ToYear, "1969", "Please enter an integer between 1970 and 2036."},
        {V::FromHour, "12a", "Please enter an integer."},
        {V::FromMinute, "60", "Please enter an integer between 0 and 59."},
        {V::FromSecond, "-1", "Please enter an integer between 0 and 59."},
        {V::ToHour, "24", "Please enter an integer between 0 and 23."},
        {V::ToMinute, "1.5", "Please enter an integer."},
        {V::ToSecond, " ", "Please enter an integer."},
    };
    for (const auto& o : order) d.boxes[o.box] = o.bad;
    for (const auto& o : order) {
        ui.messages.clear();
        EXPECT_FALSE(d.accept());
        EXPECT_EQ(d.focusBox, o.box);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, o.message);
        EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
        // The boxes run from year to second for From and then again for To, so both year boxes
        // leave the same remainder by 6. They need a year from 1970 to 2036; the value 1 is within
        // range for the other boxes.
        d.boxes[o.box] = o.box % 6 == V::FromYear ? "2024" : "1";
    }
    // To before From is taken as it stands.
    d.boxes[V::FromYear] = "2030";
    d.boxes[V::ToYear] = "2020";
    EXPECT_TRUE(d.accept());
    EXPECT_EQ(d.from.year, 2030);
    EXPECT_EQ(d.to.year, 2020);
}

TEST(ValidityDialogTest, DatesRollOverAndFollowTheirOwnDaylightSavingRule) {
    // February 2025 has 28 days, so its 31st lies three days past the end, on March 3. In 2024 it
    // has 29, which gives March 2.
    EXPECT_EQ(validityTimeOf({2025, 2, 31, 12, 0, 0}), validityTimeOf({2025, 3, 3, 12, 0, 0}));
    EXPECT_EQ(validityTimeOf({2024, 2, 31, 12, 0, 0}), validityTimeOf({2024, 3, 2, 12, 0, 0}));
    // 2036 is the last year the dialog accepts. Its final second still lies below the 2038 limit
    // of a signed 32-bit time, so the result must not have turned negative.
    EXPECT_EQ(validityTimeOf({2036, 12, 31, 23, 59, 59}) > 0, true);
#ifndef _WIN32
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    // A fixed zone makes the expected numbers independent of the machine: one hour ahead of UTC,
    // two from the last Sunday of March to the last Sunday of October. The two dates lie on either
    // side of the change, so a single offset used for both would get one of them wrong.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    EXPECT_EQ(validityTimeOf({2025, 1, 15, 12, 0, 0}), 1736938800);  // 11:00 UTC in winter
    EXPECT_EQ(validityTimeOf({2025, 7, 15, 12, 0, 0}), 1752573600);  // 10:00 UTC in summer
    // An unset TZ and an empty one mean different things to the C library, so a variable that was
    // absent is removed again, not set to an empty text.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
#endif
}

// ------------------------------------------------------------------ the whole generation

// Notices the worker posts, waiting for the test to deliver them on its own thread.
class NoticeQueue {
  public:
    void push(GenerationNotice n) {
        std::lock_guard<std::mutex> lock(mutex_);
        notices_.push_back(n);
        ready_.notify_all();
    }
    // The next notice; false when none came within the time.
    bool pop(GenerationNotice& n) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is checked under the lock before waiting and after each wake-up, so a
        // notice pushed earlier is not missed. The time limit turns a stuck worker into a failed
        // test instead of a hang.
        if (!ready_.wait_for(lock, std::chrono::seconds(60), [&] { return !notices_.empty(); }))
            return false;
        n = notices_.front();
        notices_.pop_front();
        return true;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<GenerationNotice> notices_;
};

// The scripted Ui plus the modeless status window.
class GenerationUi : public ui::ScriptedUi {
  public:
    bool openWindow(ui::DialogModel& model) override {
        dialogKinds.push_back(model.dialogKind());
        // A cast to a reference throws for a model of another kind, so a window other than the
        // status window ends the test here. The call returns at once, and the callbacks stay in
        // use while the worker runs.
        auto& status = dynamic_cast<GenerationStatusWindow&>(model);
        status.postNotice = [this](GenerationNotice n) {
            // Runs on the thread that posts, so waiting here holds the worker itself. The notice
            // enters the queue only after the release, and a test that sets releaseWorker must
            // make sure that it turns true at some point.
            if (n == GenerationNotice::ProgressStep && releaseWorker) {
                // The worker stays in the prime search until the test lets it go on.
                while (!releaseWorker()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            queue.push(n);
        };
        status.closeWindow = [this] { ++closed; };
        return true;
    }
    Answer showMessage(const ui::Message& m) override {
        // Runs before the scripted answer is given, so a test can change the disk while the
        // question is still open.
        if (beforeAnswer) beforeAnswer(m);
        return ScriptedUi::showMessage(m);
    }
    NoticeQueue queue;
    std::function<bool()> releaseWorker;
    int closed = 0;
    std::function<void(const ui::Message&)> beforeAnswer;
};

// A fixed system random source: word k is k * 0x01010101 + 0x5A.
bool fixedRandom(void* bytes, size_t count) {
    // Only whole words are filled; up to three bytes at the end of an uneven count stay as they
    // were. Word 0 is 0x5A, word 1 is 0x0101015B and word 16 is 0x1010106A.
    auto* words = static_cast<uint32_t*>(bytes);
    for (size_t k = 0; k < count / 4; ++k) words[k] = static_cast<uint32_t>(k) * 0x01010101u + 0x5A;
    return true;
}

// Becomes the key's creation time. The validity defaults come from kNow through a separate source,
// so a mix-up of the two clocks shows in the stored key.
constexpr int64_t kGenerationTime = 1700000000;

class GenerationTest : public testing::Test {
  protected:
    void SetUp() override {
        ui = std::make_unique<GenerationUi>();
        storePosts = 0;
        s = testSettings(scratchFolder());
        steps = std::make_unique<StepsWindow>(*ui, s);
        steps->generationSources.random = fixedRandom;
        steps->generationSources.now = [] { return kGenerationTime; };
        steps->generationSources.localNow = [] { return kNow; };
        // Only counts the request. The key is written when a test calls storeNewSignature itself,
        // which leaves it room to change the signature folder in between.
        steps->postStoreNewSignature = [this] { ++storePosts; };
        ASSERT_TRUE(steps->open());
    }

    // Runs the Generate button with the validity defaults and 383 mouse moves at (3k, 7k).
    void start() {
        // The handlers answer in the order in which they are queued: the validity dialog first,
        // the mouse dialog after it.
        ui->onDialog([](ui::DialogModel& m) { return dynamic_cast<ValidityDialog&>(m).accept(); });
        ui->onDialog([this](ui::DialogModel& m) {
            auto& e = dynamic_cast<EntropyDialog&>(m);
            for (int k = 0; k < 383; ++k) e.mouseMoved(3 * k, 7 * k);
            // Copied while the dialog still exists, so a test can work out the expected key from
            // the same pool. Sample j is move 3j + 1: sample 0 is taken at (3, 7) and sample 1 at
            // (12, 28).
            std::memcpy(mousePool, e.pool, sizeof mousePool);
            return e.full();
        });
        steps->generatePressed();
        ASSERT_TRUE(steps->generating());
    }
    GenerationStatusWindow& status() { return steps->generation()->status; }

    // Delivers the worker's notices up to and including computation-finished.
    void deliverFinish() {
        // Handing over on the test's thread lets a test enter pass phrases before or after the
        // finish, whatever the worker's speed. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        GenerationNotice n;
        do {
            ASSERT_TRUE(ui->queue.pop(n));
            status().notice(n);
        } while (n != GenerationNotice::ComputationFinished);
    }
    void ok(const std::string& text) {
        status().passPhrase = text;
        status().okPressed();
    }

    std::vector<std::string> signatureFiles() {
        // Folders such as revoked are left out. Callers rely on the order that findFiles gives,
        // with the .key file ahead of the .txt file.
        std::vector<std::string> names;
        for (const auto& f : platform::findFiles(s.SigFolder, "*"))
            if (!f.isFolder) names.push_back(f.name);
        return names;
    }
    bool wiped() {
        // Checks the secrets held by the generation object: the key record, the cipher key and the
        // check value. The generation must still be reachable through steps after it has ended, so
        // this cannot be called once steps has been reset.
        SignatureGeneration* g = steps->generation();
        static const SignatureKey zero{};
        static const uint8_t zero8[8] = {};
        return std::memcmp(&g->pendingKey, &zero, sizeof zero) == 0 &&
               std::memcmp(g->cipherKey, zero8, 8) == 0 &&
               std::memcmp(g->checkValue, zero8, 8) == 0;
    }

    // Members are destroyed in reverse order, so steps goes first, while the settings and the Ui
    // that it was given still exist.
    std::unique_ptr<GenerationUi> ui;
    AppSettings s;
    std::unique_ptr<StepsWindow> steps;
    int storePosts = 0;
    uint32_t mousePool[32] = {};
};

TEST_F(GenerationTest, StatusWindowStateTable) {
    enum Step { Ok1, OkSame, OkOther, Finish, CancelNo, CancelYes };
    constexpr auto First = GenerationStatusWindow::PassStage::FirstEntry;
    constexpr auto Again = GenerationStatusWindow::PassStage::Verification;
    constexpr auto Done = GenerationStatusWindow::PassStage::Accepted;
    // Each row plays its steps on a new generation. The store request needs both an accepted pass
    // phrase and the finished computation, in either order. With {Ok1, OkSame, Finish} the window
    // closes on the finish without showing the finished texts, so finished is false and stored is
    // true; with {Finish, Ok1, OkSame} both are true.
    struct Row {
        std::vector<Step> steps;
        bool open;
        GenerationStatusWindow::PassStage passStage;
        bool finished;  // the window shows the finished texts
        bool stored;    // store-new-signature was posted
        // Null in the rows that end with the window closed, where the prompt is not checked.
        const char* prompt;
    } rows[] = {
        {{Ok1}, true, Again, false, false, "Please enter your pass phrase again for verification:"},
        {{Finish}, true, First, true, false, "Please enter a pass phrase:"},
        {{CancelYes}, false, First, false, false, nullptr},
        {{CancelNo}, true, First, false, false, "Please enter a pass phrase:"},
        {{Ok1, OkSame}, true, Done, false, false, "Pass phrase OK."},
        {{Ok1, OkOther}, true, First, false, false, "Please enter your pass phrase:"},
        {{Ok1, Finish},
         true,
         Again,
         true,
         false,
         "Please enter your pass phrase again for verification:"},
        {{Ok1, CancelYes}, false, Again, false, false, nullptr},
        {{Ok1, OkSame, Finish}, false, Done, false, true, nullptr},
        {{Ok1, OkSame, CancelYes}, false, Done, false, false, nullptr},
        {{Finish, Ok1},
         true,
         Again,
         true,
         false,
         "Please enter your pass phrase again for verification:"},
        {{Finish, CancelYes}, false, First, true, false, nullptr},
        {{Finish, Ok1, OkSame}, false, Done, true, true, nullptr},
        {{Finish, Ok1, OkOther}, true, First, true, false, "Please enter your pass phrase:"},
        {{Finish, Ok1, CancelYes}, false, Again, true, false, nullptr},
        {{Ok1, OkOther, Ok1, OkSame, Finish}, false, Done, false, true, nullptr},
    };
    int row = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(row++));
        // The fixture's own SetUp ran once for the whole test, so it is called again here to give
        // this row a fresh Ui, folder and counter.
        SetUp();
        start();
        ui->messages.clear();
        bool askedAbort = false;
        for (Step st : r.steps) {
            switch (st) {
                case Ok1: ok("first words"); break;
                case OkSame: ok("first words"); break;
                case OkOther: ok("other words"); break;
                case Finish: deliverFinish(); break;
                case CancelNo:
                case CancelYes:
                    ui->answer(st == CancelYes ? Answer::Yes : Answer::No);
                    status().cancelPressed();
                    askedAbort = true;
                    break;
            }
        }
        GenerationStatusWindow& w = status();
        EXPECT_EQ(w.isOpen, r.open);
        EXPECT_EQ(w.passStage, r.passStage);
        EXPECT_EQ(w.statusLine == "Signature Generation Status: Finished.", r.finished);
        EXPECT_EQ(w.title == GenerationStatusWindow::kFinishedTitle, r.finished);
        EXPECT_EQ(storePosts, r.stored ? 1 : 0);
        if (r.prompt) {
            EXPECT_EQ(w.promptText, r.prompt);
        }
        EXPECT_TRUE(w.passPhrase.empty());
        // The first entry is needed only until the second has been compared with it. In the other
        // stages it must be gone, after a mismatch as well as after a match.
        if (w.passStage != GenerationStatusWindow::PassStage::Verification) {
            EXPECT_TRUE(w.firstEntry.empty());
        }
        // A mismatch sends the window back to the first entry, so both phrases have to be typed
        // again; comparing a third entry with the old first one would not do.
        bool mismatch = !r.steps.empty() && r.steps.back() == OkOther;
        if (mismatch) {
            ASSERT_FALSE(ui->messages.empty());
            EXPECT_EQ(ui->messages.back().text,
                      "Pass phrase verification error! Please try again.");
            EXPECT_EQ(ui->messages.back().icon, ui::Icon::Warning);
        }
        if (askedAbort) {
            const ui::Message& q = ui->messages.back();
            EXPECT_EQ(q.text, GenerationStatusWindow::kAbortQuestion);
            EXPECT_EQ(q.title, GenerationStatusWindow::kAbortTitle);
            EXPECT_EQ(q.buttons, ui::Buttons::YesNo);
            EXPECT_EQ(q.defaultButton, 1);
        }
        if (r.steps.back() == CancelYes) {
            // Read right after cancelPressed, with no wait in the test, so cancelling has to see
            // the worker finished before it returns. No file may exist by then either, whether or
            // not the pass phrase had been accepted.
            EXPECT_EQ(steps->generation()->generationAbort.load(), kGenerationWorkerFinished);
            EXPECT_FALSE(steps->generating());
            EXPECT_TRUE(wiped());
            EXPECT_TRUE(signatureFiles().empty());
        }
        // Accepted with the window still open means that only the worker is being waited for:
        // there is nothing left to type, so the entry box is disabled and the focus is on the OK
        // button.
        if (r.passStage == GenerationStatusWindow::PassStage::Accepted && r.open) {
            EXPECT_FALSE(w.passPhraseEnabled);
            EXPECT_EQ(w.focus, GenerationStatusWindow::Focus::Ok);
            EXPECT_EQ(w.instructionText,
                      "Pass phrase OK. Please wait for signature generation to complete.");
        }
        // Ends this row's window before the next SetUp replaces the Ui and the settings it works
        // with.
        steps.reset();
    }
}

TEST_F(GenerationTest, AbortDuringThePrimeSearchStopsTheWorkerAndWritesNothing) {
    std::string current = s.DefZIPKeyFile;
    // The worker is held at its first progress step until the abort flag changes, so the cancel
    // below is certain to meet a generation that is still running.
    ui->releaseWorker = [this] { return steps->generation()->generationAbort.load() != 0; };
    start();
    ui->answer(Answer::Yes);
    status().cancelPressed();
    SignatureGeneration& g = *steps->generation();
    EXPECT_EQ(g.generationAbort.load(), kGenerationWorkerFinished);
    EXPECT_FALSE(status().isOpen);
    EXPECT_EQ(ui->closed, 1);
    // The stopped generator posted no finish notice; what is left is dropped by the closed window.
    GenerationNotice n;
    int finishes = 0;
    // ProgressDone ends the loop. The notices go to a window that is already closed, which must
    // ignore them; the checks after the loop show that they bring back no secrets and no files.
    while (ui->queue.pop(n) && n != GenerationNotice::ProgressDone) {
        if (n == GenerationNotice::ComputationFinished) ++finishes;
        status().notice(n);
    }
    EXPECT_EQ(finishes, 0);
    EXPECT_TRUE(wiped());
    EXPECT_TRUE(signatureFiles().empty());
    EXPECT_EQ(s.DefZIPKeyFile, current);
    EXPECT_TRUE(steps->generateEnabled && steps->exitEnabled && steps->step3Enabled);
}

TEST_F(GenerationTest, StoresTheKeyOfTheCombinedPoolAndShowsTheSummary) {
    bool submitted = false;
    // Called only because the summary dialog below is answered with true.
    steps->startIdServerSubmission = [&] { submitted = true; };
    start();
    GenerationSummary shown;
    ui->onDialog([&](ui::DialogModel& m) {
        shown = dynamic_cast<GenerationSummary&>(m);
        return true;  // Continue
    });
    ok("");  // an empty pass phrase, twice, is accepted
    ok("");
    EXPECT_EQ(status().promptText, "Pass phrase OK.");
    deliverFinish();
    ASSERT_EQ(storePosts, 1);
    EXPECT_FALSE(status().isOpen);
    steps->storeNewSignature();

    // The key testkit genkey makes from the same pool and second.
    SignatureKey expected{};
    uint32_t random[32];
    fixedRandom(random, sizeof random);
    // The pool's first 16 words seed one prime and the last 16 the other, each combined by XOR
    // with the system random word of the same index. primeP[0] is mousePool[0] ^ 0x5A, and
    // primeQ[0] is mousePool[16] ^ 0x1010106A.
    for (int k = 0; k < 16; ++k) {
        expected.primeP[k] = mousePool[k] ^ random[k];
        expected.primeQ[k] = mousePool[16 + k] ^ random[16 + k];
    }
    expected.validFrom = validityTimeOf(kNow);
    // The dialog's February 29, 2029 has become March 1. The validity is part of the signature ID,
    // so a day's difference here would change the expected file names.
    expected.validTo = validityTimeOf({2029, 3, 1, 13, 5, 9});
    KeyGenerationHooks hooks;
    hooks.now = [] { return kGenerationTime; };
    // Repeats the generation without the window and the worker. From equal seeds and an equal
    // clock it must arrive at the same modulus, which gives the ID and so the name of the key
    // file.
    ASSERT_EQ(generateSignatureKey(expected, hooks), 0);
    char id[33];
    const int32_t validity[2] = {expected.validFrom, expected.validTo};
    signatureIdOf(expected.modulus, validity, id);
    std::string keyPath = s.SigFolder + id + ".key";

    EXPECT_EQ(signatureFiles(),
              (std::vector<std::string>{std::string(id) + ".key", std::string(id) + ".txt"}));
    EXPECT_EQ(s.DefZIPKeyFile, keyPath);
    SignatureKey stored{};
    uint8_t desKey[8];
    // The file is opened with the key derived from the phrase that was entered twice above, so a
    // successful read also shows that this phrase protected it.
    passPhraseKey("", desKey, nullptr);
    FILE* f = std::fopen(keyPath.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readPrivateKeyFile(stored, desKey, f), 0);
    std::fclose(f);
    EXPECT_EQ(std::memcmp(stored.modulus, expected.modulus, sizeof stored.modulus), 0);
    EXPECT_EQ(std::memcmp(stored.crtP, expected.crtP, sizeof stored.crtP), 0);
    EXPECT_EQ(stored.createdAt, kGenerationTime);

    EXPECT_EQ(shown.privateFileName, std::string(id) + ".key");
    EXPECT_EQ(shown.publicFileName, std::string(id) + ".txt");
    EXPECT_EQ(
        shown.summaryText.rfind(
            std::string(" A new digital signature is generated:\n ID = ") + id + "\n Valid:   ", 0),
        0u);
    // The local times show the rolled-over end date, Mar 01, 2029, not the February 29 that stood
    // in the box.
    EXPECT_NE(shown.summaryText.find(" GMT\n (Local: Feb 29, 2024 13:05:09  -  Mar 01, 2029 "
                                     "13:05:09)\nThe signature is stored in folder:\n" +
                                     s.SigFolder),
              std::string::npos);
    EXPECT_TRUE(submitted);
    EXPECT_TRUE(wiped());
    EXPECT_FALSE(steps->generating());
    EXPECT_EQ(steps->step3Label, "Create\nSigned\n Files");
    EXPECT_TRUE(steps->generateEnabled && steps->exitEnabled);
}

TEST_F(GenerationTest, RetryAndCancelWhenTheSignatureFolderIsGone) {
    std::string current = s.DefZIPKeyFile;
    start();
    ok("words");
    ok("words");
    deliverFinish();
    ASSERT_EQ(storePosts, 1);
    // The folder goes away while the worker runs.
    ASSERT_TRUE(platform::removeFolder(s.SigFolder + "revoked"));
    // The subfolder went first; now the folder itself follows, its name passed without the
    // separator at the end. The store has only been posted so far, so the folder is missing when
    // storeNewSignature tries to open the file.
    ASSERT_TRUE(platform::removeFolder(s.SigFolder.substr(0, s.SigFolder.size() - 1)));
    // Two answers for two failed attempts: Retry leads to a second try, which fails the same way
    // and asks again, and Cancel then gives up. That is why two messages with the same text are
    // expected.
    ui->answer(Answer::Retry);
    ui->answer(Answer::Cancel);
    steps->storeNewSignature();
    ASSERT_EQ(ui->messages.size(), 2u);
    for (const ui::Message& m : ui->messages) {
        EXPECT_EQ(m.text.rfind(
                      "ERROR - Cannot open private signature file for output!\n" + s.SigFolder, 0),
                  0u);
        EXPECT_NE(m.text.find(".key\nIf the signature file is on a floppy disk or other removable "
                              "medium, please make sure"),
                  std::string::npos);
        EXPECT_EQ(m.title, "Error Opening Signature File");
        EXPECT_EQ(m.buttons, ui::Buttons::RetryCancel);
        EXPECT_EQ(m.icon, ui::Icon::Warning);
    }
    // The status window was the last one opened. Giving up must also leave the selected key file
    // as it was and wipe the key, which cannot be stored later.
    EXPECT_EQ(ui->dialogKinds.back(), "GenerationStatus");  // no summary
    EXPECT_EQ(s.DefZIPKeyFile, current);
    EXPECT_TRUE(wiped());
    EXPECT_FALSE(steps->generating());
}

TEST_F(GenerationTest, RetryWritesOnceTheFolderIsBack) {
    start();
    deliverFinish();
    ok("words");
    ok("words");
    ASSERT_EQ(storePosts, 1);
    std::string folder = s.SigFolder.substr(0, s.SigFolder.size() - 1);
    ASSERT_TRUE(platform::removeFolder(s.SigFolder + "revoked"));
    ASSERT_TRUE(platform::removeFolder(folder));
    // The folder comes back while the question is open, so the retry finds it and one message is
    // enough. The key must therefore survive the first failed attempt unwiped.
    ui->beforeAnswer = [&](const ui::Message&) { platform::createFolder(folder); };
    ui->answer(Answer::Retry);
    steps->storeNewSignature();
    EXPECT_EQ(ui->messages.size(), 1u);
    std::vector<std::string> files = signatureFiles();
    ASSERT_EQ(files.size(), 2u);  // the key and the public file, nothing half-written beside them
    // The first name is the .key file, and it must have become the selected key.
    EXPECT_EQ(s.DefZIPKeyFile, s.SigFolder + files[0]);
}

TEST_F(GenerationTest, OneGenerationAtATimeAndNoExitUnderTheWorker) {
    std::atomic<bool> release{false};
    ui->releaseWorker = [&] { return release.load(); };
    start();
    EXPECT_FALSE(steps->generateEnabled);
    EXPECT_FALSE(steps->step3Enabled);
    EXPECT_FALSE(steps->exitEnabled);
    // The handlers are called directly, past the disabled buttons, so each must itself refuse
    // while a generation runs: no dialog opens and the window reports no result.
    size_t dialogs = ui->dialogKinds.size();
    steps->generatePressed();
    steps->exitPressed();
    steps->step3Pressed();
    EXPECT_EQ(ui->dialogKinds.size(), dialogs);
    EXPECT_EQ(steps->result, StepsResult::None);
    // Destroying the window with the worker in the middle of its search stops it first: the
    // worker is let go only once the abort has been asked, and the window ends only after that.
    const std::atomic<int>& abort = steps->generation()->generationAbort;
    std::atomic<bool> abortSeen{false};
    std::thread releaser([&] {
        while (abort.load() == kGenerationRunning) std::this_thread::yield();
        abortSeen = true;
        release = true;
    });
    steps.reset();
    // Joining comes before the checks and before the two flags go out of scope, because the thread
    // holds references to them.
    releaser.join();
    EXPECT_TRUE(abortSeen.load());
    EXPECT_TRUE(release.load());
}

TEST_F(GenerationTest, CancelInTheDialogsStartsNothing) {
    // Refusing the validity dialog must stop before the mouse dialog opens. The second attempt
    // accepts the validity and refuses the mouse dialog, which gives the kinds Validity, Validity,
    // Entropy and no status window. The Generate button stays usable after both.
    ui->onDialog([](ui::DialogModel&) { return false; });
    steps->generatePressed();
    ui->onDialog([](ui::DialogModel& m) { return dynamic_cast<ValidityDialog&>(m).accept(); });
    ui->onDialog([](ui::DialogModel&) { return false; });
    steps->generatePressed();
    EXPECT_EQ(ui->dialogKinds, (std::vector<std::string>{"Validity", "Validity", "Entropy"}));
    EXPECT_FALSE(steps->generating());
    EXPECT_TRUE(steps->generateEnabled);
}

}  // namespace
