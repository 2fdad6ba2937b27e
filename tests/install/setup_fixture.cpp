/*
 * Gives installer tests a pretend machine in scratch space. The SetupMachine constructor lays out
 * the setup, Windows and shell folders and hands their paths and private registry keys to its
 * TestSystem, and install() passes that system to install::runInstallation. TestSystem answers
 * from those fields and records program starts and the script's text for the test to check. The
 * destructor first restores the current folder, then deletes registry keys.
 */
#include "tests/install/setup_fixture.h"

#include <gtest/gtest.h>

#include "install/uninstall_script.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/system_info.h"
#include "tests/install/zip_builder.h"
#include "tests/support/scratch.h"

std::optional<std::string> TestSystem::shellFolder(const std::string& name) {
    auto it = shellFolders.find(name);
    if (it == shellFolders.end()) return std::nullopt;
    return it->second;
}

bool TestSystem::createShortcut(const std::string& target, const std::string& arguments,
                                const std::string& description, const std::string& linkPath) {
    // The empty check matters: an empty string is found at position 0 of any path, so without it a
    // test that names no link would see all its shortcuts fail.
    if (!failLinksNamed.empty() && linkPath.find(failLinksNamed) != std::string::npos) return false;
    return InstallerSystem::createShortcut(target, arguments, description, linkPath);
}

bool TestSystem::startProgram(const std::string& program, const std::string& commandLine) {
    started.push_back(program + "|" + commandLine);
    if (watchedUi) messagesWhenStarted.push_back(watchedUi->messages.size());
    return true;
}

// Returns at once; a later call overwrites the copy taken by an earlier one.
void TestSystem::sleepMilliseconds(unsigned) { scriptBeforeDelete = readFileText(scriptPath); }

namespace {
int g_machine = 0;
}

SetupMachine::SetupMachine() {
    const char sep = platform::pathSeparator();
    base = scratchFolder();
    setup = base + "setup" + sep;
    target = base + "Program Files" + sep + "QVN File Signer" + sep;
    platform::createFolder(base + "setup");
    std::vector<ZipMember> members;
    for (const std::string& name : kPayloadFiles) members.push_back({name, "contents of " + name});
    writeFileText(setup + install::kPayloadName, buildZip(members));
    writeFileText(setup + install::kUninstallerName, "uninstaller");
    for (const char* folder : {"Windows", "Desktop", "Start Menu", "Programs"}) {
        platform::createFolder(base + folder);
    }
    system.windows = base + "Windows" + sep;
    system.shellFolders = {{"Desktop", base + "Desktop"},
                           {"Start Menu", base + "Start Menu" + sep},
                           {"Programs", base + "Programs"}};
    // The counter keeps machines made within the same second apart. At 1700123456 seconds the
    // first machine gets Software\QvnSetupTest-123456-1\Uninstall. The increment happens here and
    // verbParent reuses the number, so this statement has to come first.
    system.keyParent = "Software\\QvnSetupTest-" +
                       std::to_string(platform::nowSeconds() % 1000000) + "-" +
                       std::to_string(++g_machine) + "\\Uninstall";
    uninstallKey = system.keyParent + "\\" + install::kUninstallKeyName;
    system.verbParent = "QvnSetupTest-" + std::to_string(platform::nowSeconds() % 1000000) + "-" +
                        std::to_string(g_machine) + "\\shell";
    verbKey = system.verbParent + "\\" + install::kVerbKeyName;
    platform::SettingsKey::create(platform::RootKey::LocalMachine, system.keyParent);
    system.scriptPath = target + install::kUninstallScriptName;
    choices.installFolder = target;
    oldCurrent = platform::currentDirectory();
}

SetupMachine::~SetupMachine() {
    // Extraction makes the install folder current; scratch folders must stay removable.
    platform::setCurrentDirectory(oldCurrent);
    // Deepest key first in each branch, so that no key is deleted while a child named here still
    // exists.
    platform::deleteSettingsKey(platform::RootKey::LocalMachine, uninstallKey);
    platform::deleteSettingsKey(platform::RootKey::LocalMachine, system.keyParent);
    platform::deleteSettingsKey(platform::RootKey::ClassesRoot, verbKey + "\\command");
    platform::deleteSettingsKey(platform::RootKey::ClassesRoot, verbKey);
    platform::deleteSettingsKey(platform::RootKey::ClassesRoot, system.verbParent);
    // Cuts at the first backslash: QvnSetupTest-123456-1\shell gives QvnSetupTest-123456-1.
    const std::string top = system.verbParent.substr(0, system.verbParent.find('\\'));
    platform::deleteSettingsKey(platform::RootKey::ClassesRoot, top);
}

install::InstallRun SetupMachine::run() const {
    install::InstallRun r;
    r.setupFolder = setup;
    r.choices = choices;
    return r;
}

install::InstallResult SetupMachine::install(ui::ScriptedUi& ui) {
    install::InstallRun r = run();
    return install::runInstallation(ui, system, r, nullptr);
}

std::vector<std::string> SetupMachine::scriptLines() const {
    std::vector<std::string> lines;
    std::string text = readFileText(target + install::kUninstallScriptName);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // A last line without CRLF runs to the end of the text. For "a\r\nb" start goes 0, 3, 6
        // and the result is a and b; a closing CRLF adds no empty line.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}
