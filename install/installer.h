// The installer's steps after Finish: unpack the payload into the install folder, place the
// uninstaller, register the uninstall entry, create the shortcuts and the submenu, and record every
// item in the uninstall script, rolling back through that script when a step fails and the user
// does not go on.
#pragma once

#include <optional>
#include <string>

#include "install/payload_reader.h"
#include "install/setup_wizard.h"
#include "ui/ui.h"

namespace install {

inline constexpr char kProductName[] = "Quorvane File Signer";
inline constexpr char kProductVersion[] = "1.2";
inline constexpr char kPublisher[] = "Brantoval";
inline constexpr char kUninstallerName[] = "UninstallQVN.exe";
inline constexpr char kSubmenuName[] = "QVN File Signer";
inline constexpr char kUninstallKeyParent[] =
    "Software\\microsoft\\windows\\CurrentVersion\\Uninstall";
inline constexpr char kUninstallKeyName[] = "QVN File Signer";
// The file manager's "Verify signature" verb for every file, under HKEY_CLASSES_ROOT: the verb's
// key below the verb parent, its command key below that.
inline constexpr char kVerbKeyParent[] = "*\\shell";
inline constexpr char kVerbKeyName[] = "QVNVerify";
inline constexpr char kVerbMenuText[] = "Verify signature";
inline constexpr char kVerifierProgram[] = "vanecheck.exe";
// The settings keys of the windowed signer, deepest first.
inline constexpr const char* kUserSettingsKeys[] = {
    "Software\\Brantoval\\QVN File Signer\\VANEMARK\\QVN File Signer",
    "Software\\Brantoval\\QVN File Signer\\VANEMARK",
    "Software\\Brantoval\\QVN File Signer",
};

// What the steps ask of the machine. The default asks the platform; tests replace single answers.
class InstallerSystem {
  public:
    virtual ~InstallerSystem() = default;
    // The Windows folder ending with a separator, or "" when it cannot be had.
    virtual std::string windowsFolder();
    virtual std::optional<std::string> shellFolder(const std::string& name);
    virtual bool copyFileReplacing(const std::string& from, const std::string& to);
    virtual bool createShortcut(const std::string& target, const std::string& arguments,
                                const std::string& description, const std::string& linkPath);
    virtual bool startProgram(const std::string& program, const std::string& commandLine);
    virtual void sleepMilliseconds(unsigned milliseconds);
    // The HKEY_LOCAL_MACHINE key below which the uninstall entry is made.
    virtual std::string uninstallKeyParent() { return kUninstallKeyParent; }
    // The HKEY_CLASSES_ROOT key below which the file manager's verb is made.
    virtual std::string verbKeyParent() { return kVerbKeyParent; }
    // One line of what the installer did (unattended runs print it).
    virtual void note(const std::string& line) { (void)line; }
};

enum class InstallResult {
    Completed,   // everything installed; the script stays in the install folder
    NotStarted,  // ended before the script existed; nothing to undo
    RolledBack,  // a step failed and the script was run to undo the installation
};

struct InstallRun {
    std::string setupFolder;  // ends with a separator; holds data.sz and the uninstaller
    SetupChoices choices;
    // Unattended runs start no file manager at the end.
    bool startFileManager = true;
};

// The steps after Finish. window shows the unpacking (may be null).
InstallResult runInstallation(ui::Ui& ui, InstallerSystem& system, const InstallRun& run,
                              UnzipWindow* window);

// The setup folder of a program path: double quotes removed, made absolute, cut after its last
// separator.
std::string setupFolderOf(const std::string& programPath);

// Command line of setup.exe after the program name: "/S" runs unattended, "/D=<folder>" (the rest
// of the line, blanks included) chooses the folder of an unattended run.
struct SetupOptions {
    bool unattended = false;
    std::optional<std::string> folder;
};
SetupOptions parseSetupOptions(const std::string& arguments);

}  // namespace install
