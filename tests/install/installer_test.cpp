/*
 * Drives the whole installer and the setup wizard in-process and checks what they leave behind:
 * files, registry keys, shortcuts, messages and the lines of the uninstall script. The installer
 * tests build a SetupMachine, bend its choices or folders, queue answers in a ScriptedUi and then
 * call install, so all arranging has to come before that call. The script is the thread through
 * most of them: a completed run must list what it made, a rollback must remove what was listed,
 * and a later run uses the list to tell its own files from the user's. The wizard tests replace
 * the user by callbacks, which are handed the pages in the order they were queued. The last two
 * tests feed plain strings to the folder and option parsers.
 */
#include "install/installer.h"

#include <gtest/gtest.h>

#include "install/setup_wizard.h"
#include "install/uninstall_script.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "tests/install/setup_fixture.h"
#include "tests/install/zip_builder.h"
#include "tests/support/scratch.h"

using install::InstallResult;
using platform::RootKey;
using platform::SettingsKey;

namespace {

// The separator of the platform the tests run on; expected paths are joined with it, while
// registry paths keep their literal backslashes.
const char kSep = platform::pathSeparator();

// The results of opening and reading are not looked at: a missing key or value shows up as a
// difference from the text the caller expects.
std::string keyText(const std::string& path, const std::string& name) {
    std::string value;
    SettingsKey::open(RootKey::LocalMachine, path).readText(name, value);
    return value;
}

// Titles in the order shown. Comparing the whole vector also catches an extra or a missing
// message.
std::vector<std::string> titles(const ui::ScriptedUi& ui) {
    std::vector<std::string> out;
    for (const ui::Message& m : ui.messages) out.push_back(m.title);
    return out;
}

// EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a value.
// After a failed read the caller goes on with whatever the link holds, and the path in the output
// tells which one it was.
platform::ShellLink link(const std::string& path) {
    platform::ShellLink l;
    EXPECT_TRUE(platform::readShellLink(path, l)) << path;
    return l;
}

// The reference run with all options on. The other installer tests change one thing and check the
// difference, so a change in the installer's order of steps shows here first.
TEST(Installer, CompleteInstallationListsEveryItemInOrder) {
    SetupMachine m;
    ui::ScriptedUi ui;
    // Set before installing, so that the number of messages shown so far can be noted at the
    // moment a program is started; messagesWhenStarted is checked below.
    m.system.watchedUi = &ui;
    ASSERT_EQ(m.install(ui), InstallResult::Completed);

    std::string t = m.target;
    std::string sub = m.base + "Programs" + kSep + "QVN File Signer" + kSep;
    // The order matters as well as the content. Registry keys are listed child first, command
    // before the verb's key and the deepest settings key before its parents, whereas the submenu
    // folder stands before the shortcuts in it.
    std::vector<std::string> want = {
        "Name:Quorvane File Signer",
        "File:" + t + "vanemark.exe",
        "File:" + t + "vanecli.exe",
        "File:" + t + "ReadMe.txt",
        "HKLM:" + m.uninstallKey,
        "File:" + m.base + "Desktop" + kSep + "Quorvane File Signer.lnk",
        "File:" + m.base + "Start Menu" + kSep + "Quorvane File Signer.lnk",
        "Dire:" + sub,
        "File:" + sub + "Quorvane File Signer.lnk",
        "File:" + sub + "ReadMe.lnk",
        "File:" + sub + "Help.lnk",
        "File:" + sub + "Uninstall.lnk",
        "HKCR:" + m.verbKey + "\\command",
        "HKCR:" + m.verbKey,
        "UKCU:Software\\Brantoval\\QVN File Signer\\VANEMARK\\QVN File Signer",
        "UKCU:Software\\Brantoval\\QVN File Signer\\VANEMARK",
        "UKCU:Software\\Brantoval\\QVN File Signer",
    };
    EXPECT_EQ(m.scriptLines(), want);

    // The uninstaller is copied to the Windows folder and has no line of its own in the script.
    std::string uninstaller = m.system.windows + "UninstallQVN.exe";
    EXPECT_EQ(readFileText(uninstaller), "uninstaller");
    EXPECT_EQ(readFileText(t + "vanecli.exe"), "contents of vanecli.exe");
    EXPECT_EQ(keyText(m.uninstallKey, "DisplayName"), "Quorvane File Signer");
    // The script's path comes last and without quotes although it holds a blank; here the
    // program's path is written bare too. The quiet command differs by the /S between the two.
    EXPECT_EQ(keyText(m.uninstallKey, "UninstallString"), uninstaller + " " + t + "deinst.lst");
    EXPECT_EQ(keyText(m.uninstallKey, "QuietUninstallString"),
              uninstaller + " /S " + t + "deinst.lst");
    EXPECT_EQ(keyText(m.uninstallKey, "DisplayVersion"), "1.2");
    EXPECT_EQ(keyText(m.uninstallKey, "Publisher"), "Brantoval");
    EXPECT_EQ(keyText(m.uninstallKey, "InstallLocation"), t);
    EXPECT_EQ(keyText(m.uninstallKey, "DisplayIcon"), t + "vanemark.exe");
    // n keeps its value from one read to the next, so a stale 1 could hide a failed read. That is
    // why the result of readNumber is tested together with the number.
    int32_t n = 0;
    SettingsKey entry = SettingsKey::open(RootKey::LocalMachine, m.uninstallKey);
    EXPECT_TRUE(entry.readNumber("NoModify", n) && n == 1);
    EXPECT_TRUE(entry.readNumber("NoRepair", n) && n == 1);
    EXPECT_TRUE(entry.readNumber("EstimatedSize", n) && n == 1);  // a few bytes: one KiB

    // The file manager's verb starts the verifier window on the file, both paths quoted.
    SettingsKey verb = SettingsKey::open(RootKey::ClassesRoot, m.verbKey);
    std::string text;
    EXPECT_TRUE(verb.readText("", text));
    EXPECT_EQ(text, "Verify signature");
    EXPECT_TRUE(
        SettingsKey::open(RootKey::ClassesRoot, m.verbKey + "\\command").readText("", text));
    // %1 is the shell's placeholder for the path of the chosen file. Without the quotes a path
    // with blanks would arrive as several arguments.
    EXPECT_EQ(text, "\"" + t + "vanecheck.exe\" \"%1\"");

    // A shortcut stores the program and its arguments apart, so the two halves of the registry's
    // uninstall command are compared separately here.
    platform::ShellLink un = link(sub + "Uninstall.lnk");
    EXPECT_EQ(un.target, uninstaller);
    EXPECT_EQ(un.arguments, t + "deinst.lst");
    EXPECT_EQ(un.description, "Uninstall");
    platform::ShellLink desk = link(m.base + "Desktop" + kSep + "Quorvane File Signer.lnk");
    EXPECT_EQ(desk.target, t + "vanemark.exe");
    EXPECT_EQ(desk.description, "Quorvane File Signer");
    // A payload without the help file: Help opens the user's guide.
    EXPECT_EQ(link(sub + "Help.lnk").target, t + "vanemark.html");
    EXPECT_EQ(link(sub + "ReadMe.lnk").target, t + "ReadMe.txt");

    // A start is recorded as the program's path, a bar and the command line. The command line
    // repeats the program's name as its first word and quotes the folder, whose name holds blanks.
    // Comparing the whole vector proves a single start.
    EXPECT_EQ(m.system.started, std::vector<std::string>{m.system.windows + "explorer.exe|" +
                                                         "explorer \"" + sub + "\""});
    // Once the completion message has been read: the file manager would cover it.
    EXPECT_EQ(m.system.messagesWhenStarted, std::vector<size_t>{1});
    // ASSERT, since the lines below index the first message.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "The installation procedure has completed. Please read ReadMe.txt before running "
              "the program.");
    EXPECT_EQ(ui.messages[0].title, "Installation Complete");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::None);

    // Run as the uninstaller runs it, the script removes the verb again.
    {
        // The script is opened afresh from the path the installation used, so the test reads what
        // was really written to disk. The block ends the script object's life before the registry
        // is checked.
        install::UninstallScript script =
            install::UninstallScript::openForReading(m.system.scriptPath);
        ASSERT_TRUE(script.isOpen());
        install::ScriptActions actions;
        // The run is limited by the list of program entries and the product's scope. Entries
        // outside them would turn up in actions.skipped, so a new kind of item the installer lists
        // has to be covered there too.
        EXPECT_EQ(install::RunUninstallScript(
                      script, install::kProgramEntries,
                      install::productScriptScope(m.system, m.system.scriptPath), actions),
                  install::kScriptDone);
        EXPECT_TRUE(actions.skipped.empty()) << "the installer's own entries are all in scope";
    }
    EXPECT_FALSE(SettingsKey::open(RootKey::ClassesRoot, m.verbKey).isOpen());
    // Removal has to stop at the verb's own key. Its parent was not made by this script's entries
    // and must survive.
    EXPECT_TRUE(SettingsKey::open(RootKey::ClassesRoot, m.system.verbParent).isOpen());
}

// Counterpart of the Help check in the complete installation: the target of the Help shortcut
// depends on whether the payload brought vanemark.hlp.
TEST(Installer, HelpOpensTheHelpFileWhenThePayloadHoldsOne) {
    SetupMachine m;
    std::vector<ZipMember> members;
    for (const std::string& name : kPayloadFiles) members.push_back({name, "contents"});
    members.push_back({"vanemark.hlp", "help"});
    // Replaces the payload the fixture made, so it has to come after the SetupMachine and before
    // install.
    writeFileText(m.setup + install::kPayloadName, buildZip(members));
    ui::ScriptedUi ui;
    ASSERT_EQ(m.install(ui), InstallResult::Completed);
    EXPECT_EQ(link(m.base + "Programs" + kSep + "QVN File Signer" + kSep + "Help.lnk").target,
              m.target + "vanemark.hlp");
}

TEST(Installer, WithoutOptionsOrProgramsFolderOnlyWhatWasMadeIsListed) {
    SetupMachine m;
    m.choices.desktopShortcut = false;
    m.choices.startMenuItem = false;
    m.choices.verifyVerb = false;
    // Takes away the folder the submenu would go into, which leads to a question rather than to a
    // silent omission.
    m.system.shellFolders.erase("Programs");
    ui::ScriptedUi ui;
    ui.answer(ui::Answer::Yes);  // go on without the submenu
    ASSERT_EQ(m.install(ui), InstallResult::Completed);
    std::vector<std::string> lines = m.scriptLines();
    // Eight lines: the name, three files, the uninstall key and three settings keys. So index 4 is
    // the uninstall key and index 5 the first settings key.
    ASSERT_EQ(lines.size(), 1u + 3 + 1 + 3);
    EXPECT_EQ(lines[4], "HKLM:" + m.uninstallKey);
    EXPECT_EQ(lines[5].substr(0, 5), "UKCU:");
    // The options that were switched off cause no message; the one question is about the submenu.
    EXPECT_EQ(titles(ui),
              (std::vector<std::string>{"Unable to Create Shortcut", "Installation Complete"}));
    EXPECT_TRUE(m.system.started.empty());  // no submenu to show
    EXPECT_FALSE(SettingsKey::open(RootKey::ClassesRoot, m.verbKey).isOpen());
}

TEST(Installer, UnwritableWindowsFolderPutsTheUninstallerInTheInstallFolder) {
    SetupMachine m;
    // A folder that does not exist stands for one that cannot be written to.
    m.system.windows = m.base + "NoSuchWindows" + kSep;
    ui::ScriptedUi ui;
    ASSERT_EQ(m.install(ui), InstallResult::Completed);
    std::string uninstaller = m.target + "UninstallQVN.exe";
    // The fallback is silent: the installation completes without an answer having been queued.
    // Both the registry commands and the shortcut must follow the uninstaller to its new place.
    EXPECT_TRUE(platform::fileExists(uninstaller));
    // The install folder's path holds a blank: the program part of the command is quoted.
    EXPECT_EQ(keyText(m.uninstallKey, "UninstallString"),
              "\"" + uninstaller + "\" " + m.target + "deinst.lst");
    EXPECT_EQ(keyText(m.uninstallKey, "QuietUninstallString"),
              "\"" + uninstaller + "\" /S " + m.target + "deinst.lst");
    std::string sub = m.base + "Programs" + kSep + "QVN File Signer" + kSep;
    EXPECT_EQ(link(sub + "Uninstall.lnk").target, uninstaller);
}

// With the source file gone as well, the fallback to the install folder cannot help, and the user
// is asked whether to go on without an uninstall entry.
TEST(Installer, NoUninstallerAndYesSkipsTheEntry) {
    SetupMachine m;
    m.system.windows = m.base + "NoSuchWindows" + kSep;
    platform::deleteFile(m.setup + "UninstallQVN.exe");
    // No answer is queued, yet the run gets past the Yes/No message and completes.
    ui::ScriptedUi ui;
    ASSERT_EQ(m.install(ui), InstallResult::Completed);
    EXPECT_EQ(titles(ui),
              (std::vector<std::string>{"Uninstall Setup Error", "Installation Complete"}));
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_FALSE(SettingsKey::open(RootKey::LocalMachine, m.uninstallKey).isOpen());
    // Registry and script have to agree: no key was made, so no line may name one. Taking substr
    // from position 0 is valid for lines shorter than five characters too.
    for (const std::string& line : m.scriptLines()) EXPECT_NE(line.substr(0, 5), "HKLM:");
    // The Uninstall shortcut names the Windows folder, where a copy would have gone.
    std::string sub = m.base + "Programs" + kSep + "QVN File Signer" + kSep;
    EXPECT_EQ(link(sub + "Uninstall.lnk").target, m.system.windows + "UninstallQVN.exe");
}

// Each case makes one step fail and answers No (or fails where no question is asked); the
// rollback must leave no file the script listed, no script and no uninstall entry.
struct RollbackCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything; what they
    // need comes in through the machine.
    void (*arrange)(SetupMachine&);
    // The titles expected in order, ending with the final "Installation Error" that reports the
    // rollback.
    std::vector<std::string> titles;
    // True where the failure comes before the first file is extracted, so that the script holds
    // nothing but its name line.
    bool onlyNameLine;
};

TEST(Installer, RollbacksLeaveNothingTheScriptListed) {
    // The cases follow the installer's own steps: payload, uninstaller, desktop, Start Menu,
    // submenu, submenu entries. The later the failure, the more there is to roll back.
    const std::vector<RollbackCase> cases = {
        {"missing payload",
         [](SetupMachine& m) { platform::deleteFile(m.setup + "data.sz"); },
         {"Installation Error"},
         true},
        {"damaged payload",
         [](SetupMachine& m) {
             ZipMember bad{"vanecli.exe", "contents"};
             // A checksum that does not fit the contents. The member before it is already written
             // and listed by then, so the rollback has files to delete.
             bad.crc = 0x12345678;
             writeFileText(m.setup + "data.sz",
                           buildZip({{"vanemark.exe", "program"}, bad, {"ReadMe.txt", "r"}}));
         },
         {"CRC check error!", "Installation Error"},
         false},
        {"no uninstaller, No",
         [](SetupMachine& m) { platform::deleteFile(m.setup + "UninstallQVN.exe"); },
         {"Uninstall Setup Error", "Installation Error"},
         false},
        {"no Desktop folder, No",
         [](SetupMachine& m) { m.system.shellFolders.erase("Desktop"); },
         {"Unable to Create Shortcut", "Installation Error"},
         false},
        {"Start Menu shortcut not saved, No",
         [](SetupMachine& m) { m.system.failLinksNamed = "Start Menu"; },
         {"Unable to Create Start Menu Entry", "Installation Error"},
         false},
        {"submenu not made, No",
         [](SetupMachine& m) {
             // A file stands where the parent folder should be, so the submenu folder below it
             // cannot be made. This gives two messages: the failed folder first, then the question
             // about the shortcut.
             writeFileText(m.base + "Blocked", "a file where the folder should be");
             m.system.shellFolders["Programs"] = m.base + "Blocked" + kSep + "Programs";
         },
         {"Error Creating Directory", "Unable to Create Shortcut", "Installation Error"},
         false},
        {"submenu entry not saved, No",
         [](SetupMachine& m) { m.system.failLinksNamed = "ReadMe.lnk"; },
         {"Error Create Submenu Entries", "Installation Error"},
         false},
    };
    for (const RollbackCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new machine for each case, so that nothing left by one rollback can hide a fault in
        // the next.
        SetupMachine m;
        c.arrange(m);
        ui::ScriptedUi ui;
        // Queued for all cases alike. The payload cases ask no question, so unused answers must do
        // no harm.
        ui.answer(ui::Answer::No);
        ui.answer(ui::Answer::No);
        ASSERT_EQ(m.install(ui), InstallResult::RolledBack);
        EXPECT_EQ(titles(ui), c.titles);
        EXPECT_FALSE(platform::fileExists(m.target + "deinst.lst"));
        // The script file itself is gone after a rollback, so its text is taken from the copy the
        // fixture's system kept before the deletion.
        const std::string& script = m.system.scriptBeforeDelete;
        if (c.onlyNameLine) {
            EXPECT_EQ(script, "Name:Quorvane File Signer\r\n");
        }
        size_t listed = 0;
        // The colon keeps the "File" in the product's name from matching. Searching on from one
        // character further finds the next entry.
        for (size_t at = script.find("File:"); at != std::string::npos;
             at = script.find("File:", at + 1)) {
            // "File:" has five characters, so the path starts at at + 5 and runs to the line end.
            // With the name line of 27 bytes in front, the first entry is at 27 and its path at
            // 32; a line end at 60 gives 60 - 27 - 5 = 28 characters.
            std::string path = script.substr(at + 5, script.find("\r\n", at) - at - 5);
            EXPECT_FALSE(platform::fileExists(path)) << path;
            ++listed;
        }
        // Without this the loop above could pass by finding nothing to check.
        if (!c.onlyNameLine) {
            EXPECT_GT(listed, 0u);
        }
        EXPECT_FALSE(SettingsKey::open(RootKey::LocalMachine, m.uninstallKey).isOpen());
        EXPECT_TRUE(m.system.started.empty());
    }
}

// NotStarted differs from RolledBack: these failures come before there is a script, so there is
// nothing to undo.
TEST(Installer, FailuresBeforeTheScriptEndWithoutChanges) {
    SetupMachine m;
    writeFileText(m.base + "NotAFolder", "x");
    // The install folder lies below a plain file and cannot be made. The reason is shown first,
    // then setup's own message.
    m.choices.installFolder = m.base + "NotAFolder" + kSep + "QVN" + kSep;
    ui::ScriptedUi ui;
    EXPECT_EQ(m.install(ui), InstallResult::NotStarted);
    EXPECT_EQ(titles(ui), (std::vector<std::string>{"Error Creating Directory",
                                                    "Quorvane File Signer - Setup"}));
    EXPECT_EQ(ui.messages[1].text, "Error Creating Installation Directory!");

    // A second machine, because the first one's folders were already tampered with.
    SetupMachine w;
    w.system.windows = "";
    ui::ScriptedUi ui2;
    EXPECT_EQ(w.install(ui2), InstallResult::NotStarted);
    EXPECT_EQ(titles(ui2), std::vector<std::string>{"Error Finding Windows Directory"});
    // The Windows folder is looked up before the install folder is made. The target ends with a
    // separator, which is cut off for folderExists.
    EXPECT_FALSE(platform::folderExists(w.target.substr(0, w.target.size() - 1)));
}

TEST(SetupWizard, BackShowsTheDefaultFolderAndFinishKeepsTheChoices) {
    ui::ScriptedUi ui;
    // Collects what page 1 shows each time it appears; both entries must be the default, so the
    // typed folder does not come back after Back.
    std::vector<std::string> fields;
    // An unchecked cast: it holds as long as the wizard shows nothing but SetupPage models.
    auto page = [](ui::DialogModel& m) -> install::SetupPage& {
        return static_cast<install::SetupPage&>(m);
    };
    ui.onDialog([&](ui::DialogModel& m) {  // page 1: type a folder without a separator
        fields.push_back(page(m).folderField);
        page(m).folderField = "D:" + std::string(1, kSep) + "Typed";
        page(m).action = install::PageAction::Next;
        return true;
    });
    ui.onDialog([&](ui::DialogModel& m) {  // page 2: untick the desktop box, then Back
        EXPECT_TRUE(page(m).desktopBox && page(m).startMenuBox);
        page(m).desktopBox = false;
        // Back goes with a false return, Next with true, as a dialog closed without and with
        // acceptance.
        page(m).action = install::PageAction::Back;
        return false;
    });
    ui.onDialog([&](ui::DialogModel& m) {
        fields.push_back(page(m).folderField);
        page(m).action = install::PageAction::Next;
        return true;
    });
    ui.onDialog([&](ui::DialogModel& m) {  // the boxes were not stored by Back
        EXPECT_TRUE(page(m).desktopBox);
        EXPECT_TRUE(page(m).verifyVerbBox);  // on by default
        page(m).desktopBox = false;
        page(m).action = install::PageAction::Next;
        return true;
    });
    ui.onDialog([&](ui::DialogModel& m) {
        // The summary names just the options still chosen: the desktop line is missing because its
        // box was unticked on the second visit to page 2.
        EXPECT_EQ(page(m).optionLines(),
                  (std::vector<std::string>{
                      "*  Add a menu item to the Start Menu.",
                      "*  Add \"Verify signature\" to the file manager's menu of every file."}));
        page(m).action = install::PageAction::Next;
        return true;
    });
    install::SetupChoices choices;
    ASSERT_TRUE(install::runSetupWizard(ui, choices));
    EXPECT_EQ(fields, (std::vector<std::string>{install::kDefaultInstallFolder,
                                                install::kDefaultInstallFolder}));
    // The folder comes from the last visit to page 1, where the default was left as it was, not
    // from the text typed on the first visit.
    EXPECT_EQ(choices.installFolder,
              install::installFolderFromField(install::kDefaultInstallFolder));
    EXPECT_FALSE(choices.desktopShortcut);
    EXPECT_TRUE(choices.startMenuItem);
    EXPECT_TRUE(choices.verifyVerb);
    EXPECT_EQ(ui.dialogKinds,
              (std::vector<std::string>{"setup-folder", "setup-options", "setup-folder",
                                        "setup-options", "setup-summary"}));

    ui::ScriptedUi cancelled;  // no script: the first page closes with Cancel
    install::SetupChoices none;
    EXPECT_FALSE(install::runSetupWizard(cancelled, none));
}

// Setup never replaces a file it did not install: a folder holding such files is refused before
// anything is written; its own files from an earlier installation and unrelated files are fine.
TEST(Installer, FilesSetupDidNotInstallAreNeverReplaced) {
    SetupMachine m;
    // The parent is made first, then the target without its closing separator.
    ASSERT_TRUE(platform::createFolder(m.base + "Program Files"));
    ASSERT_TRUE(platform::createFolder(m.target.substr(0, m.target.size() - 1)));
    ASSERT_TRUE(writeFileText(m.target + "ReadMe.txt", "the user's own notes"));
    ASSERT_TRUE(writeFileText(m.target + "deinst.lst", "another program's list"));
    ASSERT_TRUE(writeFileText(m.target + "unrelated.doc", "stays, and is no obstacle"));
    // deinst.lst counts as in the way like a payload file, since setup would write its script
    // there. The unrelated document is not reported.
    EXPECT_EQ(install::filesInTheWay(m.setup, m.target),
              (std::vector<std::string>{m.target + "ReadMe.txt", m.target + "deinst.lst"}));
    ui::ScriptedUi ui;
    EXPECT_EQ(m.install(ui), InstallResult::NotStarted);
    ASSERT_EQ(titles(ui), std::vector<std::string>{"Quorvane File Signer - Setup"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(ui.messages[0].text,
              "The folder\n" + m.target +
                  "\nis not empty: it holds files that this setup program did not install there, "
                  "and installing would replace them:\n" +
                  m.target + "ReadMe.txt\n" + m.target +
                  "deinst.lst\n\nChoose another folder, or move these files elsewhere first.");
    EXPECT_EQ(readFileText(m.target + "ReadMe.txt"), "the user's own notes");
    EXPECT_EQ(readFileText(m.target + "deinst.lst"), "another program's list");
    EXPECT_FALSE(platform::fileExists(m.target + "vanemark.exe"));
    EXPECT_FALSE(SettingsKey::open(RootKey::LocalMachine, m.uninstallKey).isOpen());

    // Without the two, the folder is free; installing again over the installation is too.
    platform::deleteFile(m.target + "ReadMe.txt");
    platform::deleteFile(m.target + "deinst.lst");
    // The first run meets a folder without conflicts; the second finds the first one's files and
    // must recognise them as its own by the script.
    for (int run = 0; run < 2; ++run) {
        ui::ScriptedUi again;
        EXPECT_EQ(m.install(again), InstallResult::Completed) << run;
        // Installing changes the current directory; putting it back gives the second run the same
        // start as the first.
        platform::setCurrentDirectory(m.oldCurrent);
    }
    EXPECT_EQ(readFileText(m.target + "unrelated.doc"), "stays, and is no obstacle");

    // A file of the payload that the script no longer names is the user's now.
    std::vector<std::string> lines = m.scriptLines();
    // Rebuilds the script without the line for vanecli.exe. scriptLines gives lines without their
    // ends, so CR LF is added again.
    std::string kept;
    for (const std::string& line : lines) {
        if (line != "File:" + m.target + "vanecli.exe") kept += line + "\r\n";
    }
    ASSERT_TRUE(writeFileText(m.target + "deinst.lst", kept));
    EXPECT_EQ(install::filesInTheWay(m.setup, m.target),
              std::vector<std::string>{m.target + "vanecli.exe"});
}

TEST(SetupWizard, ARefusedFolderShowsPage1Again) {
    ui::ScriptedUi ui;
    auto next = [](ui::DialogModel& m) {
        static_cast<install::SetupPage&>(m).action = install::PageAction::Next;
        return true;
    };
    // Four pages in all: page 1 refused, page 1 again, the options and the summary.
    for (int i = 0; i < 4; ++i) ui.onDialog(next);
    std::vector<std::string> judged;
    auto accepted = [&](const std::string& folder) {
        judged.push_back(folder);
        // Refuses the first folder and accepts from the second call on. The list of judged folders
        // doubles as the call counter.
        return judged.size() > 1;
    };
    install::SetupChoices choices;
    ASSERT_TRUE(install::runSetupWizard(ui, choices, accepted));
    EXPECT_EQ(ui.dialogKinds, (std::vector<std::string>{"setup-folder", "setup-folder",
                                                        "setup-options", "setup-summary"}));
    EXPECT_EQ(judged.size(), 2u);
    // The folder handed back is the one that was accepted last, in the same form the check saw.
    EXPECT_EQ(choices.installFolder, judged.back());
}

TEST(SetupWizard, FolderFieldIsCutAndEndsWithASeparator) {
    std::string sep(1, kSep);
    EXPECT_EQ(install::installFolderFromField("D:" + sep + "Typed"), "D:" + sep + "Typed" + sep);
    EXPECT_EQ(install::installFolderFromField("D:" + sep + "Typed" + sep),
              "D:" + sep + "Typed" + sep);
    // 300 characters are cut to 259 and the separator is added after the cut, 260 in all. Cutting
    // afterwards could lose the separator.
    std::string longField(300, 'a');
    EXPECT_EQ(install::installFolderFromField(longField), std::string(259, 'a') + sep);
}

TEST(SetupOptions, UnattendedSwitchAndFolder) {
    struct Case {
        const char* line;
        bool unattended;
        // Empty when the line has no /D switch, which is not the same as a folder with an empty
        // name.
        std::optional<std::string> folder;
    };
    // Unquoted, /D takes everything up to the end of the line, blanks and a later /S included.
    // Quoted, it ends at the closing quote, and there the usual command line rule applies: in
    // "/D=C:\x y\\" the two backslashes before the quote count as one, giving C:\x y\.
    const Case cases[] = {
        {"", false, std::nullopt},
        {"/S", true, std::nullopt},
        {"  /S  /D=C:\\Program Files\\My QVN\\", true, "C:\\Program Files\\My QVN\\"},
        {"/D=C:\\x y /S", false, "C:\\x y /S"},  // the folder is the rest of the line
        {"/S \"/D=C:\\x y\"", true, "C:\\x y"},
        {"/S \"/D=C:\\x y\\\\\"", true, "C:\\x y\\"},
        {"/other", false, std::nullopt},
    };
    for (const Case& c : cases) {
        install::SetupOptions o = install::parseSetupOptions(c.line);
        EXPECT_EQ(o.unattended, c.unattended) << c.line;
        EXPECT_EQ(o.folder, c.folder) << c.line;
    }
}

}  // namespace
