// A machine for the installer's tests: a setup folder with a payload and an uninstaller, shell
// folders and a Windows folder in scratch space, and a private uninstall-entry key.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "install/installer.h"
#include "tests/support/scripted_ui.h"

class TestSystem : public install::InstallerSystem {
  public:
    std::string windowsFolder() override { return windows; }
    std::optional<std::string> shellFolder(const std::string& name) override;
    bool createShortcut(const std::string& target, const std::string& arguments,
                        const std::string& description, const std::string& linkPath) override;
    bool startProgram(const std::string& program, const std::string& commandLine) override;
    // The script's last state before the rollback deletes it.
    void sleepMilliseconds(unsigned milliseconds) override;
    std::string uninstallKeyParent() override { return keyParent; }
    // Running for the first runningChecks questions, closed after them.
    bool signerRunning() override { return runningChecks > 0 && runningChecks-- > 0; }
    std::string verbKeyParent() override { return verbParent; }

    std::string windows;
    std::map<std::string, std::string> shellFolders;
    std::string keyParent;
    std::string verbParent;  // a private HKEY_CLASSES_ROOT key standing for "*\shell"
    std::string scriptPath;
    std::string failLinksNamed;  // shortcuts whose link path contains this fail to save
    std::vector<std::string> started;
    std::string scriptBeforeDelete;
    int runningChecks = 0;
    // The messages watchedUi had shown when each program was started.
    const ui::ScriptedUi* watchedUi = nullptr;
    std::vector<size_t> messagesWhenStarted;
};

struct SetupMachine {
    // Makes the folders, data.sz with the product's files, UninstallQVN.exe and the uninstall
    // key's parent.
    SetupMachine();
    ~SetupMachine();

    install::InstallRun run() const;
    install::InstallResult install(ui::ScriptedUi& ui);
    // Every line of the install folder's deinst.lst.
    std::vector<std::string> scriptLines() const;

    std::string base;
    std::string setup;
    std::string target;  // the install folder
    std::string uninstallKey;
    std::string verbKey;  // the verb's key below verbParent
    install::SetupChoices choices;
    TestSystem system;
    std::string oldCurrent;
};

inline const std::vector<std::string> kPayloadFiles = {"vanemark.exe", "vanecli.exe", "ReadMe.txt"};
