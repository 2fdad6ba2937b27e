// UninstallQVN.exe: the whole command line is the script's path; "/S <path>" removes the program
// entries and keeps the user's settings without asking, reporting on standard error. The exit
// code is runUninstaller's result.
#include <windows.h>

#include <cstdio>

#include "install/uninstaller.h"
#include "install/win32/console_output.h"
#include "platform/system_info.h"
#include "ui/unattended_ui.h"
#include "ui/win32/win32_ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    install::UninstallRequest request =
        install::parseUninstallCommandLine(commandLine ? commandLine : "");
    install::InstallerSystem system;
    if (request.unattended) {
        install::win32::attachStandardError();
        ui::UnattendedUi ui(stderr);
        int result = install::runUninstaller(ui, request, system);
        ui.note(result == install::kUninstallDone || result == install::kEntriesSkipped
                    ? "uninstalled: " + request.scriptPath
                    : "not uninstalled: " + request.scriptPath);
        return result;
    }
    ui::win32::Win32Ui ui("UninstallQVN", "");
    return install::runUninstaller(ui, request, system);
}
