// The installer's steps after Finish: unpack the payload into the install folder, place the
// uninstaller, register the uninstall entry, create the shortcuts and the submenu, and record every
// item in the uninstall script, rolling back through that script when a step fails and the user
// does not go on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "product_version.h"
#include "install/payload_reader.h"
#include "install/script_scope.h"
#include "install/setup_wizard.h"
#include "ui/ui.h"

namespace install {

inline constexpr char kProductName[] = "Quorvane File Signer";
inline constexpr char kProductVersion[] = QVN_VERSION;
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

// What the installer's and the uninstaller's steps ask of the machine. The default asks the
// platform; tests replace single answers.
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
    // True while the windowed signer runs in this session.
    virtual bool signerRunning();
    // The HKEY_CLASSES_ROOT key below which the file manager's verb is made.
    virtual std::string verbKeyParent() { return kVerbKeyParent; }
    // One line of what the installer did (unattended runs print it).
    virtual void note(const std::string& line) { (void)line; }
};

// The places the installer writes to, as the uninstall script at scriptPath may name them: every
// file and folder below the script's own folder, the shortcuts by their names in the Desktop,
// Start Menu and Programs folders, the uninstall entry and the windowed signer's settings keys.
ScriptScope productScriptScope(InstallerSystem& system, const std::string& scriptPath);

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

// Files in installFolder that the installation would replace although no earlier installation of
// this product wrote them there (its deinst.lst does not name them): full paths, in payload
// order, with a foreign deinst.lst last. Empty when the folder is free.
std::vector<std::string> filesInTheWay(const std::string& setupFolder,
                                       const std::string& installFolder);

// Shows why installFolder cannot be used, naming the files in the way; false when there are any.
bool installFolderIsFree(ui::Ui& ui, const std::string& setupFolder,
                         const std::string& installFolder);

// The steps after Finish. window shows the unpacking (may be null). An install folder holding
// files in the way ends it before anything is written (NotStarted).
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
