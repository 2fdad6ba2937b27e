#include <gtest/gtest.h>

#include "signer/signature_folder_dialogs.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "tests/signer/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

namespace {

using ui::Answer;

TEST(SignatureFolder, EnsureMakesBothFoldersOrAsks) {
    ui::ScriptedUi ui;
    std::string root = scratchFolder();
    std::string folder = root + p("a|sig|");
    EXPECT_TRUE(ensureSignatureFolder(ui, folder));
    EXPECT_TRUE(platform::folderExists(root + p("a|sig|revoked")));
    EXPECT_TRUE(ui.messages.empty());

    // A folder below a plain file stands for a removed floppy: No retries, Cancel gives up.
    ASSERT_TRUE(writeFileText(root + "file", "x"));
    std::string bad = root + p("file|sig|");
    ui.answer(Answer::No);
    ui.answer(Answer::Cancel);
    EXPECT_FALSE(ensureSignatureFolder(ui, bad));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].title, "Cannot Find or Create Signature Folder");
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(ui.messages[0].defaultButton, 1);
    EXPECT_EQ(ui.messages[0].text.rfind("Error creating or accessing the signature folder:\n" +
                                            bad + "\nDo you want to change to a different folder?",
                                        0),
              0u);

    // Yes opens the folder dialog; the folder entered there is made and kept.
    std::string good = root + p("b|");
    ui.answer(Answer::Yes);
    ui.onDialog([&](ui::DialogModel& m) {
        auto& d = dynamic_cast<SignatureFolderDialog&>(m);
        EXPECT_EQ(d.folderText, bad);
        d.folderText = good;
        return d.accept();
    });
    EXPECT_TRUE(ensureSignatureFolder(ui, bad));
    EXPECT_EQ(bad, good);
    EXPECT_TRUE(platform::folderExists(root + p("b|revoked")));
}

TEST(SignatureFolder, FolderDialogWantsAFullPath) {
    ui::ScriptedUi ui;
    struct {
        std::string typed;
        std::string result;  // "" = refused
    } cases[] = {
#ifdef _WIN32
        {"C:", "C:\\"},
        {"C:\\sig", "C:\\sig\\"},
        {"D:\\x\\", "D:\\x\\"},
        {"\\sig", ""},
        {"sig", ""},
        {"", ""},
#else
        {"/sig", "/sig/"},
        {"/x/", "/x/"},
        {"sig", ""},
        {"", ""},
#endif
    };
    for (const auto& c : cases) {
        SignatureFolderDialog d(ui, c.typed);
        size_t before = ui.messages.size();
        EXPECT_EQ(d.accept(), !c.result.empty()) << c.typed;
        EXPECT_EQ(d.result, c.result) << c.typed;
        if (c.result.empty()) {
            ASSERT_EQ(ui.messages.size(), before + 1);
            EXPECT_EQ(ui.messages.back().text, "Full path is required for signature folder!");
            EXPECT_EQ(ui.messages.back().title, "Error in Signature Folder Specification");
            EXPECT_EQ(ui.messages.back().icon, ui::Icon::Error);
        }
    }
    SignatureFolderDialog d(ui, "x");
    ui.answerFolder(p("|picked|"));
    d.browse();
    EXPECT_EQ(d.folderText, p("|picked|"));
    EXPECT_EQ(ui.folderPickers.back(), "Selete Signature Folder|x");
}

TEST(SignatureFolder, ChangeKeepsTheOldFolderWhenTheNewOneFails) {
    ui::ScriptedUi ui;
    std::string root = scratchFolder();
    ASSERT_TRUE(writeFileText(root + "file", "x"));
    std::string folder = root + p("old|");
    ui.onDialog([&](ui::DialogModel& m) {
        auto& d = dynamic_cast<SignatureFolderDialog&>(m);
        d.folderText = root + p("file|new");
        return d.accept();
    });
    ui.answer(Answer::Cancel);
    EXPECT_EQ(changeSignatureFolder(ui, folder), FolderChange::Changed);
    EXPECT_EQ(folder, root + p("old|"));
    EXPECT_TRUE(platform::folderExists(root + p("old|revoked")));
    EXPECT_EQ(changeSignatureFolder(ui, folder), FolderChange::Unchanged);  // dialog cancelled
}

// The creation time the folder's listing gives a file (where the file system keeps its own, a
// creation time cannot be set).
uint64_t creationTimeOf(const std::string& folder, const std::string& name) {
    std::vector<platform::FoundFile> found = platform::findFiles(folder, name);
    return found.empty() ? 0 : found.front().creationTime;
}

// Waits until a file made now is listed as created after the given time, so that files made in
// turn are ordered by their creation times.
void waitForLaterCreationTime(const std::string& folder, uint64_t after) {
    const std::string probe = folder + "probe.tmp";
    for (;;) {
        writeFileText(probe, "");
        const uint64_t made = creationTimeOf(folder, "probe.tmp");
        platform::deleteFile(probe);
        if (made > after) return;
        platform::sleepMilliseconds(1);
    }
}

TEST(SignatureFolder, ListingAndPreselection) {
    std::string folder = scratchFolder();
    EXPECT_TRUE(listSignatures(folder, "").entries.empty());
    std::string ids[3];
    // Made in the order 1, 2, 0 so that creation order differs from name order.
    int step = 0;
    uint64_t lastCreation = 0;
    for (int k : {1, 2, 0}) {
        waitForLaterCreationTime(folder, lastCreation);
        ids[k] = writeTestKey(folder, 10 + k);
        platform::FileTimes t;
        t.creation = t.lastWrite = t.lastAccess =
            platform::fileTimeFromUnix(1000000000 + 100 * ++step);
        platform::setFileTimes(folder + ids[k] + ".key", t);
        lastCreation = creationTimeOf(folder, ids[k] + ".key");
    }
    SignatureList list = listSignatures(folder, "");
    ASSERT_EQ(list.entries.size(), 3u);
    // Whether the platform keeps creation times or reads them as write times, id 0 is newest.
    EXPECT_EQ(list.entries[static_cast<size_t>(list.preselected)], ids[0]);

    list = listSignatures(folder, p("|elsewhere|") + ids[2] + ".key");
    EXPECT_EQ(list.entries[static_cast<size_t>(list.preselected)], ids[2]);
    EXPECT_EQ(listSignatures(folder, p("|nothing.key")).preselected, 0);
}

TEST(SignatureFolder, CheckingSignatures) {
    std::string folder = scratchFolder();
    std::string id = writeTestKey(folder, 1);
    SignatureCheckResult r = checkSignature(folder, id);
    EXPECT_EQ(r.outcome, SignatureCheck::Valid);
    EXPECT_EQ(r.validity[0], 946684800);
    EXPECT_EQ(r.validity[1], 1893456000);

    ASSERT_TRUE(platform::copyFile(folder + id + ".key", folder + "renamed.key", false));
    EXPECT_EQ(checkSignature(folder, "renamed").outcome, SignatureCheck::Mismatch);
    ASSERT_TRUE(writeFileText(folder + "short.key", "0123456789"));
    EXPECT_EQ(checkSignature(folder, "short").outcome, SignatureCheck::Unreadable);
    EXPECT_EQ(checkSignature(folder, "absent").outcome, SignatureCheck::CannotOpen);
}

TEST(SignatureFolder, SelectionDialog) {
    ui::ScriptedUi ui;
    std::string folder = scratchFolder();
    std::string current = folder + "none.key";
    EXPECT_FALSE(selectSignature(ui, folder, current));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "No Signature Found");
    EXPECT_TRUE(ui.dialogKinds.empty());

    std::string good = writeTestKey(folder, 3);
    ASSERT_TRUE(platform::copyFile(folder + good + ".key", folder + "ZZrenamed.key", false));
    ASSERT_TRUE(writeFileText(folder + "ZZrenamed.cel", "certificates"));
    ASSERT_TRUE(writeFileText(folder + "ZZshort.key", "0123456789"));

    // Preselected by the current path: the renamed file is reported; No keeps it.
    ui.messages.clear();
    SignatureSelectionDialog d(ui, folder, folder + "ZZrenamed.key");
    ui.answer(Answer::No);
    ASSERT_TRUE(d.open());
    EXPECT_EQ(d.entries[static_cast<size_t>(d.selected)], "ZZrenamed");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Signature data is corrupted for:\nZZrenamed\nDo you want to remove this signature?");
    EXPECT_EQ(ui.messages[0].title, "Signature Data Corrupted");
    EXPECT_EQ(ui.messages[0].defaultButton, 1) << "No: Enter must not remove the signature";
    EXPECT_EQ(d.selectionText,
              "ZZrenamed\nThe signature file is corrupted.\nDo not use this signature.\n");
    EXPECT_EQ(d.chosenPath, folder + "ZZrenamed.key");  // nothing valid seen yet

    // Picking the valid one, then the short file; Yes removes the short one and lists again.
    int goodIndex = d.entries[0] == good ? 0 : 1;
    ASSERT_TRUE(d.select(goodIndex));
    EXPECT_EQ(d.chosenPath, folder + good + ".key");
    EXPECT_EQ(d.selectionText.rfind("ID = " + good +
                                        "\nValid From: Jan 01, 2000 00:00:00 GMT\n"
                                        "            To: Jan 01, 2030 00:00:00 GMT",
                                    0),
              0u);
    ui.answer(Answer::Yes);
    ASSERT_TRUE(d.select(static_cast<int>(d.entries.size()) - 1));  // ZZshort sorts last
    EXPECT_EQ(ui.messages.back().text,
              "Data is corrupted for signature:\nZZshort\nDo you want to remove this signature?");
    EXPECT_FALSE(platform::fileExists(folder + "ZZshort.key"));
    EXPECT_EQ(d.entries.size(), 2u);
    // The list came back preselecting the last valid choice.
    EXPECT_EQ(d.entries[static_cast<size_t>(d.selected)], good);

    // OK after selecting the damaged entry keeps the last valid path.
    std::string setting = folder + "old.key";
    ui.answer(Answer::No);  // the renamed entry is preselected by the setting below
    ui.onDialog([&](ui::DialogModel& m) {
        auto& s = dynamic_cast<SignatureSelectionDialog&>(m);
        s.select(goodIndex);
        ui.answer(Answer::No);
        s.select(1 - goodIndex);
        return true;
    });
    setting = folder + "ZZrenamed.key";
    EXPECT_TRUE(selectSignature(ui, folder, setting));
    EXPECT_EQ(setting, folder + good + ".key");

    // Removing the renamed file takes its certificates along.
    SignatureSelectionDialog again(ui, folder, folder + "ZZrenamed.key");
    ui.answer(Answer::Yes);
    ASSERT_TRUE(again.open());
    EXPECT_FALSE(platform::fileExists(folder + "ZZrenamed.key"));
    EXPECT_FALSE(platform::fileExists(folder + "ZZrenamed.cel"));
    EXPECT_EQ(again.entries, std::vector<std::string>{good});
    EXPECT_TRUE(platform::fileExists(folder + good + ".key"));
}

TEST(SignatureFolder, CancelLeavesTheCurrentSignature) {
    ui::ScriptedUi ui;
    std::string folder = scratchFolder();
    writeTestKey(folder, 4);
    std::string setting = folder + "before.key";
    EXPECT_FALSE(selectSignature(ui, folder, setting));  // no script: the dialog is cancelled
    EXPECT_EQ(setting, folder + "before.key");
}

}  // namespace
