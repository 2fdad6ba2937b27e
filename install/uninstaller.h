// The uninstaller: runs the script that the installer wrote, asking before the program entries and
// again before the user's preference settings, then deletes the script.
#pragma once

#include <string>

#include "install/installer.h"
#include "ui/ui.h"

namespace install {

// Results of runUninstaller.
inline constexpr int kUninstallDone = 0;      // the script ran (user entries kept or removed)
inline constexpr int kUninstallDeclined = 1;  // No at the first question: nothing removed
inline constexpr int kScriptNotOpened = 2;    // the script cannot be opened
inline constexpr int kScriptNotReadable = 3;  // no first line, or not "Name:"
// The script ran, but entries naming places the installer never writes to were not carried out.
inline constexpr int kEntriesSkipped = 4;
// The windowed signer runs and was not closed (Cancel, or an unattended run): nothing removed.
inline constexpr int kSignerStillRunning = 5;

// The script used when the command line is empty: in the current folder.
inline constexpr char kDefaultScriptName[] = "Deinst.lst";

struct UninstallRequest {
    std::string scriptPath;
    // Unattended: no questions; the program entries go, the user's settings stay.
    bool unattended = false;
};

// The command line after the program name: the whole of it is the script path, taken unchanged
// (blanks included, no quotes needed; a path wholly in double quotes loses them); "/S " in front
// asks for an unattended run; empty means kDefaultScriptName.
UninstallRequest parseUninstallCommandLine(const std::string& commandLine);

// Runs the uninstallation. system tells whether the signer runs, where the installer's shortcut
// folders and uninstall entry are (the script may name nothing else) and waits between closing
// and deleting the script.
int runUninstaller(ui::Ui& ui, const UninstallRequest& request, InstallerSystem& system);

}  // namespace install
