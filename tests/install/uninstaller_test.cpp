/*
 * Runs the uninstaller from a command line string to its result code, then checks what is left on
 * disk, in the settings store and in the recorded message boxes. Tests that need a full
 * installation build it with SetupMachine and pass m.system on, so that the removal works on the
 * machine just installed; the others write a small script file by hand. Answers are queued on a
 * ScriptedUi before the run and taken in the order of the questions, so a new question shifts
 * those behind it. Settings keys and the current folder outlast a test, so whoever changes them
 * puts them back.
 */
#include "install/uninstaller.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "install/installer.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "tests/install/setup_fixture.h"
#include "tests/support/scratch.h"

using install::UninstallRequest;
using platform::RootKey;
using platform::SettingsKey;

namespace {

const char kSep = platform::pathSeparator();

// Goes through the real parser instead of filling in an UninstallRequest, so a test's string is
// read the way a command line would be.
int uninstall(ui::ScriptedUi& ui, const std::string& commandLine,
              install::InstallerSystem& system) {
    return install::runUninstaller(ui, install::parseUninstallCommandLine(commandLine), system);
}

// The TestSystem lives just for this call, so nothing can be set on it beforehand or read from it
// afterwards. Tests that depend on the installed machine use the overload above.
int uninstall(ui::ScriptedUi& ui, const std::string& commandLine) {
    TestSystem system;
    return uninstall(ui, commandLine, system);
}

// Probes entry 2 alone, while makeUserKeys writes to entry 0. A true result therefore says nothing
// about entries 0 and 1.
bool userKeysExist() {
    return SettingsKey::open(RootKey::CurrentUser, install::kUserSettingsKeys[2]).isOpen();
}

void makeUserKeys() {
    SettingsKey::create(RootKey::CurrentUser, install::kUserSettingsKeys[0])
        .writeText("DefZIPKeyFile", "x");
}

// Both passes remove the installation; the second answer decides nothing but the fate of the
// user's keys. A second run with the same script then shows that the first one cannot be repeated.
TEST(Uninstaller, RemovesTheInstallationAndTheUserKeysOnlyAfterYes) {
    for (ui::Answer second : {ui::Answer::No, ui::Answer::Yes}) {
        SCOPED_TRACE(second == ui::Answer::Yes ? "Yes" : "No");
        SetupMachine m;
        ui::ScriptedUi setupUi;
        ASSERT_EQ(m.install(setupUi), install::InstallResult::Completed);
        platform::setCurrentDirectory(m.oldCurrent);
        makeUserKeys();
        // Read before the run, because the uninstaller deletes the script and the list of
        // installed files would be gone with it.
        std::vector<std::string> lines = m.scriptLines();

        ui::ScriptedUi ui;
        // The first answer agrees to the removal, the second is for the question about the user's
        // settings. Swapping them would make the No pass end at the first question.
        ui.answer(ui::Answer::Yes);
        ui.answer(second);
        std::string script = m.target + "deinst.lst";
        EXPECT_EQ(uninstall(ui, script, m.system), install::kUninstallDone);
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[0].title, "Uninstalling Quorvane File Signer");
        EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
        EXPECT_EQ(ui.messages[0].defaultButton, 1);
        // rfind with position 0 can match nowhere but at the start, so this compares a prefix and
        // leaves the rest of the text open.
        EXPECT_EQ(ui.messages[0].text.rfind(
                      "This uninstallation program will remove the program:\n\"Quorvane File "
                      "Signer\"\n",
                      0),
                  0u);
        EXPECT_EQ(ui.messages[1].title, "Removing User Preference Settings?");
        EXPECT_EQ(ui.messages[1].icon, ui::Icon::Question);

        for (const std::string& line : lines) {
            // The tag is five characters long, so substr(5) leaves the path: "File:C:\x.txt" gives
            // "C:\x.txt". Lines with other tags are passed over here.
            if (line.rfind("File:", 0) == 0) {
                EXPECT_FALSE(platform::fileExists(line.substr(5))) << line;
            }
        }
        std::string sub = m.base + "Programs" + kSep + "QVN File Signer";
        EXPECT_FALSE(platform::folderExists(sub));
        EXPECT_FALSE(SettingsKey::open(RootKey::LocalMachine, m.uninstallKey).isOpen());
        // No must leave the keys and Yes must remove them, whereas the machine-wide uninstall key
        // above goes in both passes.
        EXPECT_EQ(userKeysExist(), second == ui::Answer::No);
        EXPECT_FALSE(platform::fileExists(script));
        // The install folder and the uninstaller itself stay.
        EXPECT_TRUE(platform::folderExists(m.target.substr(0, m.target.size() - 1)));
        EXPECT_TRUE(platform::fileExists(m.system.windows + "UninstallQVN.exe"));

        // No answers are queued: with the script gone the run must stop at one error box, before
        // it has a question to ask.
        ui::ScriptedUi again;
        EXPECT_EQ(uninstall(again, script), install::kScriptNotOpened);
        ASSERT_EQ(again.messages.size(), 1u);
        EXPECT_EQ(again.messages[0].title, "Cannot Open Uninstallation Script File");
        EXPECT_EQ(again.messages[0].text,
                  "Cannot open Uninstallation Script File:\n" + script +
                      "\nThe program cannot be removed by this uninstallation\nprogram. You "
                      "should remove the program manually.");
        // After No the keys are still there and would leak into the next pass, where they would
        // hide whether makeUserKeys did its work. The results are ignored, since after Yes there
        // may be nothing left to delete.
        platform::deleteSettingsKey(RootKey::CurrentUser, install::kUserSettingsKeys[0]);
        platform::deleteSettingsKey(RootKey::CurrentUser, install::kUserSettingsKeys[1]);
        platform::deleteSettingsKey(RootKey::CurrentUser, install::kUserSettingsKeys[2]);
    }
}

// The script is valid and lists an existing file, so the refusal is the one thing that can keep
// that file. A single message shows that the question about the user's settings is not reached.
TEST(Uninstaller, NoAtTheFirstQuestionLeavesEverything) {
    std::string base = scratchFolder();
    std::string script = base + "deinst.lst";
    std::string file = base + "kept.txt";
    writeFileText(file, "x");
    writeFileText(script, "Name:Quorvane File Signer\r\nFile:" + file + "\r\n");
    ui::ScriptedUi ui;
    ui.answer(ui::Answer::No);
    EXPECT_EQ(uninstall(ui, script), install::kUninstallDeclined);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(platform::fileExists(file));
    EXPECT_TRUE(platform::fileExists(script));
}

// A script counts as readable once it has a Name: line, even one with nothing after the tag. An
// empty file and a file with entries but no name are refused before a question is asked.
TEST(Uninstaller, ScriptsThatCannotBeRead) {
    struct Case {
        const char* what;
        std::string contents;
        int result;
        // The value carries its own quotes: for an empty name it is two quote characters, looked
        // for as a line of their own in both questions.
        std::string firstQuestionName;  // between the quotes, when the run gets that far
    };
    const Case cases[] = {
        {"empty", "", install::kScriptNotReadable, ""},
        {"no Name: line", "File:x\r\n", install::kScriptNotReadable, ""},
        {"Name: alone", "Name:\r\n", install::kUninstallDone, "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string script = scratchFolder() + "deinst.lst";
        writeFileText(script, c.contents);
        // No answers are queued, so the "Name: alone" case relies on what ScriptedUi replies when
        // its queue is empty; that reply has to let the run go past the first question, or the
        // result would be kUninstallDeclined.
        ui::ScriptedUi ui;
        EXPECT_EQ(uninstall(ui, script), c.result);
        ASSERT_FALSE(ui.messages.empty());
        if (c.result == install::kScriptNotReadable) {
            EXPECT_EQ(ui.messages[0].title, "Error reading Uninstallation Script File");
            EXPECT_EQ(ui.messages[0].text,
                      "Error readingg Uninstallation Script File:\n" + script +
                          "\nThe program cannot be removed by this uninstallation\nprogram. You "
                          "should remove the program manually.");
            // A refused script must stay on disk, unlike one that was carried out.
            EXPECT_TRUE(platform::fileExists(script));
        } else {
            ASSERT_EQ(ui.messages.size(), 2u);
            for (const ui::Message& m : ui.messages) {
                EXPECT_NE(m.text.find("\n" + c.firstQuestionName + "\n"), std::string::npos);
            }
            // The empty name leaves the title ending in the blank after the verb.
            EXPECT_EQ(ui.messages[0].title, "Uninstalling ");
        }
    }
}

// Apart from a leading /S, the whole line is one path. Blanks do not split it, so "/S C:\Program
// Files\x\deinst.lst" yields the full path with or without quotes, and surrounding quotes are
// dropped. When no path remains, the name falls back to Deinst.lst, with /S still honoured.
TEST(Uninstaller, CommandLineIsTheScriptPath) {
    struct Case {
        const char* line;
        const char* path;
        bool unattended;
    };
    const Case cases[] = {
        {"", "Deinst.lst", false},
        {"C:\\Program Files\\Brantoval\\QVN File Signer\\deinst.lst",
         "C:\\Program Files\\Brantoval\\QVN File Signer\\deinst.lst", false},
        {"/S C:\\Program Files\\x\\deinst.lst", "C:\\Program Files\\x\\deinst.lst", true},
        {"/S", "Deinst.lst", true},
        {"\"C:\\Program Files\\x\\deinst.lst\"", "C:\\Program Files\\x\\deinst.lst", false},
        {"/S \"C:\\a b\\deinst.lst\"", "C:\\a b\\deinst.lst", true},
    };
    for (const Case& c : cases) {
        UninstallRequest r = install::parseUninstallCommandLine(c.line);
        EXPECT_EQ(r.scriptPath, c.path) << c.line;
        EXPECT_EQ(r.unattended, c.unattended) << c.line;
    }
}

TEST(Uninstaller, DefaultScriptInTheCurrentFolderAndBlanksInThePath) {
    std::string base = scratchFolder();
    std::string old = platform::currentDirectory();
    std::string folder = base + "with blanks here";
    ASSERT_TRUE(platform::createFolder(folder));
    std::string listed = folder + kSep + "a file.txt";
    writeFileText(listed, "x");
    // Spelled with a capital D like the parser's default, since a case-sensitive file system would
    // not find "deinst.lst" under that name.
    writeFileText(folder + kSep + "Deinst.lst", "Name:QVN\r\nFile:" + listed + "\r\n");
    // The empty command line gives a bare file name, so the current folder decides which script is
    // opened.
    ASSERT_TRUE(platform::setCurrentDirectory(folder + kSep));
    ui::ScriptedUi ui;
    EXPECT_EQ(uninstall(ui, ""), install::kUninstallDone);
    // Restored ahead of the checks: the current folder belongs to the whole process, and a failing
    // ASSERT would leave the test before a later call could put it back.
    platform::setCurrentDirectory(old);
    EXPECT_FALSE(platform::fileExists(listed));
    EXPECT_FALSE(platform::fileExists(folder + kSep + "Deinst.lst"));

    // Without arguments and without the file: the default name in the message.
    ASSERT_TRUE(platform::setCurrentDirectory(base));
    // The base folder has no Deinst.lst, as the earlier script lay one level down, so the same
    // empty command line now fails to open it.
    ui::ScriptedUi none;
    EXPECT_EQ(uninstall(none, ""), install::kScriptNotOpened);
    platform::setCurrentDirectory(old);
    ASSERT_EQ(none.messages.size(), 1u);
    EXPECT_NE(none.messages[0].text.find("\nDeinst.lst\n"), std::string::npos);
}

// With /S nobody can agree to losing personal settings, so they stay while the program goes. The
// ui has no answers and must end without messages, which also rules out a box that closes by
// itself.
TEST(Uninstaller, UnattendedKeepsTheUserKeysWithoutAsking) {
    SetupMachine m;
    ui::ScriptedUi setupUi;
    ASSERT_EQ(m.install(setupUi), install::InstallResult::Completed);
    platform::setCurrentDirectory(m.oldCurrent);
    makeUserKeys();
    ui::ScriptedUi ui;
    EXPECT_EQ(uninstall(ui, "/S " + m.target + "deinst.lst", m.system), install::kUninstallDone);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(platform::fileExists(m.target + "vanemark.exe"));
    EXPECT_TRUE(userKeysExist());
    // The run is expected to leave these keys behind, so the test has to remove them.
    for (int i = 0; i < 3; ++i) {
        platform::deleteSettingsKey(RootKey::CurrentUser, install::kUserSettingsKeys[i]);
    }
}

// A script in a folder its user can write names things the installer never wrote: they stay, are
// named in a warning and counted in the result; the installation's own entries still go.
TEST(Uninstaller, EntriesOutsideTheInstallationAreSkippedAndReported) {
    for (bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "/S" : "asked");
        SetupMachine m;
        ui::ScriptedUi setupUi;
        ASSERT_EQ(m.install(setupUi), install::InstallResult::Completed);
        platform::setCurrentDirectory(m.oldCurrent);

        std::string outside = m.base + "outside.txt";
        std::string mine = m.base + "Documents" + kSep + "mine.txt";
        ASSERT_TRUE(platform::createFolder(m.base + "Documents"));
        ASSERT_TRUE(writeFileText(outside, "not the product's"));
        ASSERT_TRUE(writeFileText(mine, "the user's"));
        std::string otherKey = m.system.keyParent + "\\OtherVendor";
        ASSERT_TRUE(SettingsKey::create(RootKey::LocalMachine, otherKey).writeText("v", "1"));
        // Each entry tries another way out: a plain path, a path that begins with the install
        // folder but climbs out through "..", a user entry, a neighbouring settings key, a whole
        // folder, and a shortcut under a foreign name. Comparing the beginning of the path would
        // let the second one through.
        std::vector<std::string> hostile = {
            "File:" + outside,
            "File:" + m.target + ".." + kSep + ".." + kSep + "outside.txt",
            "UFil:" + mine,
            "HKLM:" + otherKey,
            "Dire:" + m.base + "Documents" + kSep,
            // Shortcut folders hold only the shortcuts by their names.
            "File:" + m.base + "Desktop" + kSep + "other.lnk",
        };
#ifndef _WIN32
        // A link planted in the install folder leads to the user's documents.
        std::filesystem::create_directory_symlink(m.base + "Documents", m.target + "docs");
        // As text this path stays inside the install folder; it takes following the link to see
        // that it ends at mine.txt.
        hostile.push_back("File:" + m.target + "docs" + kSep + "mine.txt");
#endif
        {
            // Appended to the installer's own lines, so one run has to sort both kinds and still
            // finish the genuine entries.
            std::string script = readFileText(m.target + "deinst.lst");
            for (const std::string& line : hostile) script += line + "\r\n";
            ASSERT_TRUE(writeFileText(m.target + "deinst.lst", script));
        }

        ui::ScriptedUi ui;
        // Queued in both passes, although the /S pass asks neither question.
        ui.answer(ui::Answer::Yes);
        ui.answer(ui::Answer::Yes);  // the user's settings too
        std::string line = (unattended ? "/S " : "") + m.target + "deinst.lst";
        EXPECT_EQ(uninstall(ui, line, m.system), install::kEntriesSkipped);
        EXPECT_TRUE(platform::fileExists(outside));
        EXPECT_TRUE(platform::fileExists(mine));
        EXPECT_TRUE(SettingsKey::open(RootKey::LocalMachine, otherKey).isOpen());
        EXPECT_FALSE(platform::fileExists(m.target + "vanemark.exe"));
        EXPECT_FALSE(SettingsKey::open(RootKey::LocalMachine, m.uninstallKey).isOpen());
        EXPECT_FALSE(platform::fileExists(m.target + "deinst.lst"));
        ASSERT_FALSE(ui.messages.empty());
        // Taken from the back because the asked pass shows its questions first, and the skipped
        // entries are known once the run has gone through the script.
        const ui::Message& warning = ui.messages.back();
        EXPECT_EQ(warning.title, "Uninstalling Quorvane File Signer");
        EXPECT_EQ(warning.icon, ui::Icon::Warning);
        for (const std::string& h : hostile) {
            bool userEntry = h.rfind("UFil:", 0) == 0;
            // The user's entries are run, and so reported, only after Yes to the second question.
            if (unattended && userEntry) {
                // With /S the UFil: entry is not run, so mine.txt stays without being listed.
                EXPECT_EQ(warning.text.find(h), std::string::npos) << h;
            } else {
                // The line breaks on both sides require the entry as a complete line, so a longer
                // entry containing the same text does not count.
                EXPECT_NE(warning.text.find("\n" + h + "\n"), std::string::npos) << h;
            }
        }
        platform::deleteSettingsKey(RootKey::LocalMachine, otherKey);
        for (int i = 0; i < 3; ++i) {
            platform::deleteSettingsKey(RootKey::CurrentUser, install::kUserSettingsKeys[i]);
        }
    }
}

// The check for a running program comes after the first Yes and before anything is removed. Retry
// looks again, Cancel gives up, and /S shows one box and gives up at once because nobody is there
// to retry.
TEST(Uninstaller, ARunningSignerIsClosedFirst) {
    struct Case {
        const char* what;
        bool unattended;
        // With 2, the first two checks find the program, two boxes are answered with Retry, and
        // the next check lets the removal go on. With 5 it outlasts the answers given.
        int runningChecks;
        std::vector<ui::Answer> answers;  // after Yes to the first question
        int result;
        // Counts the boxes about the running program, including the /S one, which has just an OK
        // button.
        int retryBoxes;
    };
    const Case cases[] = {
        {"closed after two Retries",
         false,
         2,
         {ui::Answer::Retry, ui::Answer::Retry},
         install::kUninstallDone,
         2},
        {"Cancel",
         false,
         5,
         {ui::Answer::Retry, ui::Answer::Cancel},
         install::kSignerStillRunning,
         2},
        {"/S", true, 5, {}, install::kSignerStillRunning, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupMachine m;
        ui::ScriptedUi setupUi;
        ASSERT_EQ(m.install(setupUi), install::InstallResult::Completed);
        platform::setCurrentDirectory(m.oldCurrent);
        // Set after the installation has completed, so that m.install runs with the fixture's own
        // value.
        m.system.runningChecks = c.runningChecks;
        ui::ScriptedUi ui;
        if (!c.unattended) ui.answer(ui::Answer::Yes);
        for (ui::Answer a : c.answers) ui.answer(a);
        // Reached in the first case alone; after Cancel or with /S the run ends before this
        // question.
        ui.answer(ui::Answer::No);  // keep the user's settings
        std::string script = m.target + "deinst.lst";
        EXPECT_EQ(uninstall(ui, (c.unattended ? "/S " : "") + script, m.system), c.result);
        int boxes = 0;
        for (const ui::Message& msg : ui.messages) {
            // Skips the questions about removal and settings, so boxes counts nothing but the
            // running-program messages.
            if (msg.text.rfind("The Quorvane File Signer (vanemark) is running.", 0) != 0) continue;
            ++boxes;
            EXPECT_EQ(msg.title, "Uninstalling Quorvane File Signer");
            EXPECT_EQ(msg.buttons, c.unattended ? ui::Buttons::Ok : ui::Buttons::RetryCancel);
        }
        EXPECT_EQ(boxes, c.retryBoxes);
        // Program, script and uninstall key go together or stay together. After giving up, the
        // script is still there for another attempt.
        bool removed = c.result == install::kUninstallDone;
        EXPECT_EQ(platform::fileExists(m.target + "vanemark.exe"), !removed);
        EXPECT_EQ(platform::fileExists(script), !removed);
        EXPECT_EQ(SettingsKey::open(RootKey::LocalMachine, m.uninstallKey).isOpen(), !removed);
    }
}

}  // namespace
