// setup.exe: the three wizard pages, then the installation with the unzipping window. With "/S"
// (and "/D=<folder>") it installs with the default options, asks nothing, reports on standard
// error and exits 0 on success, 1 after a rollback and 2 when it could not start (also for a
// folder holding files that setup did not install there).
#include <windows.h>

#include <cstdio>

#include "install/installer.h"
#include "install/setup_wizard.h"
#include "install/win32/console_output.h"
#include "install/win32/setup_views.h"
#include "install/win32/unzip_window_view.h"
#include "ui/unattended_ui.h"
#include "ui/win32/progress_bar.h"
#include "ui/win32/win32_ui.h"

namespace {

// The program's own path: the first command-line token, its double quotes removed.
std::string programToken(const char* line) {
    std::string token;
    bool quoted = false;
    for (const char* p = line; *p != '\0'; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (*p == ' ' || *p == '\t')) break;
        token += *p;
    }
    return token;
}

class ReportingSystem : public install::InstallerSystem {
  public:
    explicit ReportingSystem(ui::UnattendedUi& ui) : ui_(ui) {}
    void note(const std::string& line) override { ui_.note(line); }

  private:
    ui::UnattendedUi& ui_;
};

int exitCode(install::InstallResult result) {
    switch (result) {
        case install::InstallResult::Completed: return 0;
        case install::InstallResult::RolledBack: return 1;
        case install::InstallResult::NotStarted: return 2;
    }
    return 2;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int) {
    ui::win32::initCommonControls();
    install::InstallRun run;
    run.setupFolder = install::setupFolderOf(programToken(GetCommandLineA()));
    install::SetupOptions options = install::parseSetupOptions(arguments ? arguments : "");

    if (options.unattended) {
        install::win32::attachStandardError();
        ui::UnattendedUi ui(stderr);
        ReportingSystem system(ui);
        run.choices.installFolder = install::installFolderFromField(
            options.folder.value_or(install::kDefaultInstallFolder));
        run.startFileManager = false;
        ui.note("installing into " + run.choices.installFolder);
        install::InstallResult result = install::runInstallation(ui, system, run, nullptr);
        ui.note(result == install::InstallResult::Completed ? "installed" : "not installed");
        return exitCode(result);
    }

    ui::win32::Win32Ui ui("setup", "");
    install::win32::registerSetupViews(ui);
    auto folderFree = [&](const std::string& folder) {
        return install::installFolderIsFree(ui, run.setupFolder, folder);
    };
    if (!install::runSetupWizard(ui, run.choices, folderFree)) return 0;
    install::InstallerSystem system;
    install::win32::UnzipWindowView window;
    return exitCode(install::runInstallation(ui, system, run, &window));
}
