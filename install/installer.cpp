// The steps run in the order the script must list them: payload files, the uninstall entry, the
// Desktop and Start Menu shortcuts, the submenu and its shortcuts, then the user's settings keys.
// A step that fails after the script exists either asks whether to go on or rolls back.
#include "install/installer.h"

#include <cstdio>

#include "install/uninstall_script.h"
#include "platform/path_utils.h"
#include "keystore/settings_location.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/running_mark.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/system_info.h"

namespace install {

std::string InstallerSystem::windowsFolder() { return platform::windowsFolder(); }

std::optional<std::string> InstallerSystem::shellFolder(const std::string& name) {
    return platform::shellFolder(name);
}

bool InstallerSystem::copyFileReplacing(const std::string& from, const std::string& to) {
    // The true lets an existing file be overwritten, so an uninstaller left by an earlier
    // installation is replaced and does not make placeUninstaller() fail.
    return platform::copyFile(from, to, true);
}

bool InstallerSystem::createShortcut(const std::string& target, const std::string& arguments,
                                     const std::string& description, const std::string& linkPath) {
    return platform::createShellLink({target, arguments, description}, linkPath);
}

bool InstallerSystem::startProgram(const std::string& program, const std::string& commandLine) {
    return platform::startProgram(program, commandLine);
}

void InstallerSystem::sleepMilliseconds(unsigned milliseconds) {
    platform::sleepMilliseconds(milliseconds);
}

bool InstallerSystem::signerRunning() { return platform::isRunningMarkHeld(kSignerRunningMark); }

// Builds the limits that rollBack() hands to RunUninstallScript. Whatever Installation lists in
// the script has to be covered here as well: a new shortcut, key or folder outside the install
// folder needs its line in both places.
ScriptScope productScriptScope(InstallerSystem& system, const std::string& scriptPath) {
    const std::string sep(1, platform::pathSeparator());
    ScriptScope scope;
    std::string script = platform::fullPath(scriptPath);
    size_t cut = script.find_last_of(platform::pathSeparator());
    // The cut keeps the separator: for "C:\QVN\deinst.lst" the tree is "C:\QVN\". A path without a
    // separator adds no tree.
    if (cut != std::string::npos) scope.allowTree(script.substr(0, cut + 1));
    const std::string link = std::string(kProductName) + ".lnk";
    for (const char* folder : {"Desktop", "Start Menu"}) {
        // A shell folder that cannot be found adds nothing to the scope. The installer makes no
        // shortcut there either, since shortcutInShellFolder() needs the same answer.
        if (std::optional<std::string> path = system.shellFolder(folder)) {
            scope.allowNames(*path, {link});
        }
    }
    if (std::optional<std::string> programs = system.shellFolder("Programs")) {
        const std::string submenu = std::string(kSubmenuName) + sep;
        // Programs is shared with other software, so single names are allowed and not the tree.
        // They have to match the link names submenu() creates, and the first one, ending with a
        // separator, is the submenu folder itself.
        scope.allowNames(*programs, {submenu, submenu + link, submenu + "ReadMe.lnk",
                                     submenu + "Help.lnk", submenu + "Uninstall.lnk"});
    }
    scope.allowKey(platform::RootKey::LocalMachine,
                   system.uninstallKeyParent() + "\\" + kUninstallKeyName, false);
    // The top of the signer's settings keys, and everything below it.
    scope.allowKey(platform::RootKey::CurrentUser, kUserSettingsKeys[2], true);
    // The file manager's "Verify signature" verb and its command key.
    scope.allowKey(platform::RootKey::ClassesRoot, system.verbKeyParent() + "\\" + kVerbKeyName,
                   true);
    return scope;
}

namespace {

constexpr size_t kMaxSubmenuPath = 260;

// Adds a separator only where one is missing, so it can be applied twice without harm. An empty
// folder becomes a lone separator, which is why run() tests the Windows folder for empty before
// calling this.
std::string withSeparator(const std::string& folder) {
    const char separator = platform::pathSeparator();
    if (!folder.empty() && folder.back() == separator) return folder;
    return folder + separator;
}

ui::Message errorBox(const std::string& text, const std::string& title) {
    return ui::message(text, title, ui::Icon::Error);
}

bool userGoesOn(ui::Ui& ui, const std::string& text, const std::string& title) {
    // Any answer other than Yes counts as stopping, and the callers then roll back.
    return ui.showMessage(ui::message(text, title, ui::Icon::Error, ui::Buttons::YesNo)) ==
           ui::Answer::Yes;
}

// Installed size in KiB: the files the script lists so far.
int32_t installedKilobytes(UninstallScript& script) {
    uint64_t bytes = 0;
    std::string line;
    // Reads the same script object the installation is still writing, from its start. If it cannot
    // be rewound, the size is reported as 0.
    if (script.rewind()) {
        while (script.readLine(line)) {
            uint64_t size = 0;
            // Lines of other kinds, and files whose size cannot be read, add nothing. The path
            // starts at index 5, just after "File:".
            if (line.rfind("File:", 0) == 0 && platform::getFileSize(line.substr(5), size)) {
                bytes += size;
            }
        }
    }
    // Rounds up to whole KiB: 1 byte gives 1, 1024 bytes give (1024 + 1023) / 1024 = 1, and 1025
    // bytes give 2.
    return static_cast<int32_t>((bytes + 1023) / 1024);
}

// One installation, used for a single call of run(). The private steps pass results on through the
// members: placeUninstaller() sets the folder that the uninstall entry and the submenu read,
// submenu() sets the path opened at the end, and script_ gathers what rollBack() has to undo. The
// order of the calls in run() is therefore part of the contract.
class Installation {
  public:
    Installation(ui::Ui& ui, InstallerSystem& system, const InstallRun& run, UnzipWindow* window)
        : ui_(ui),
          system_(system),
          run_(run),
          window_(window),
          installFolder_(run.choices.installFolder) {}

    // Up to the creation of the script a failure returns NotStarted. After it, a failed unpacking
    // rolls back at once, while the later steps that report failure first ask the user. The folder
    // from the choices is joined to file names as it stands, so it has to end with a separator.
    InstallResult run() {
        windowsFolder_ = system_.windowsFolder();
        if (windowsFolder_.empty()) {
            ui_.showMessage(
                errorBox("Error Finding Windows Directory. The installationg cannot continue.",
                         "Error Finding Windows Directory"));
            return InstallResult::NotStarted;
        }
        windowsFolder_ = withSeparator(windowsFolder_);
        // Has to come before the script is created: the check reads the script of an earlier
        // installation to learn which files belong to this product, and creating the new one
        // replaces that list.
        if (!installFolderIsFree(ui_, run_.setupFolder, installFolder_)) {
            system_.note("the install folder holds files that setup did not install there");
            return InstallResult::NotStarted;
        }
        std::string scriptPath = installFolder_ + kUninstallScriptName;
        if (MakeFolders(ui_, scriptPath, scriptPath.size()) != kExtractOk) {
            ui_.showMessage(errorBox("Error Creating Installation Directory!", kSetupTitle));
            return InstallResult::NotStarted;
        }
        script_ = UninstallScript::create(scriptPath);
        if (!script_.isOpen()) {
            ui_.showMessage(errorBox("Error Installing Program Files!", kSetupTitle));
            return InstallResult::NotStarted;
        }
        // Has to be the first line. isScriptOfThisProduct() compares exactly this line, and
        // without it a later installation into the same folder would take the product's own files
        // for foreign ones and refuse.
        script_.writeLine(std::string("Name:") + kProductName);

        int extracted =
            ExtractPayload(ui_, window_, run_.setupFolder, kPayloadName, installFolder_, &script_);
        // No question here: without the payload there is nothing to go on with.
        if (extracted != kExtractOk) {
            system_.note("the payload could not be unpacked (result " + std::to_string(extracted) +
                         ")");
            return rollBack(scriptPath);
        }
        system_.note("unpacked " + run_.setupFolder + kPayloadName + " into " + installFolder_);

        // Stays true only while an uninstaller was copied. If the user goes on without one, the
        // uninstall entry is left out, because its commands would name a program that was not
        // placed.
        bool registered = true;
        if (!placeUninstaller()) {
            if (!userGoesOn(ui_,
                            "Error implimenting uninstallation functions. The program can not be "
                            "automatically uninstalled.\nDo you want to continue?",
                            "Uninstall Setup Error")) {
                return rollBack(scriptPath);
            }
            registered = false;
        }
        // Comes after the unpacking, because the size it records is summed from the files listed
        // in the script by then.
        if (registered) writeUninstallEntry();

        const SetupChoices& choices = run_.choices;
        std::string vanemark = installFolder_ + "vanemark.exe";
        // An unchosen shortcut ends the test at its first operand, so it neither creates anything
        // nor counts as a failure. The same holds for the Start Menu entry below.
        if (choices.desktopShortcut &&
            !shortcutInShellFolder("Desktop", vanemark,
                                   "Error creating program shortcut icon on the Desktop. Do you "
                                   "want to continue installation?",
                                   "Unable to Create Shortcut")) {
            return rollBack(scriptPath);
        }
        if (choices.startMenuItem &&
            !shortcutInShellFolder("Start Menu", vanemark,
                                   "Error creating program entry under the Start Menu. Do you "
                                   "want to continue installation?",
                                   "Unable to Create Start Menu Entry")) {
            return rollBack(scriptPath);
        }
        // Tried whatever the choices say. It returns false only when something failed and the user
        // declined to go on.
        if (!submenu()) return rollBack(scriptPath);
        if (choices.verifyVerb) writeVerifyVerb();

        // These keys are only listed here, not created. They come after the last point that can
        // roll back, so a failed run does not remove settings the user already had from an earlier
        // installation. The array's deepest-first order puts subkeys before their parents.
        for (const char* key : kUserSettingsKeys) script_.writeLine(std::string("UKCU:") + key);
        script_.close();

        // The message comes first: a file manager opened before it would cover it.
        ui_.showMessage(
            ui::message("The installation procedure has completed. Please read "
                        "ReadMe.txt before running the program.",
                        "Installation Complete"));
        // The path is empty when the submenu could not be made and the user went on, and then
        // there is no folder to show.
        if (!submenuPath_.empty() && run_.startFileManager) {
            // The file manager of the Windows folder, never one found beside the installer.
            system_.startProgram(windowsFolder_ + "explorer.exe",
                                 "explorer \"" + submenuPath_ + "\"");
        }
        return InstallResult::Completed;
    }

  private:
    // The uninstaller goes to the Windows folder, else to the install folder; never into the
    // script, so a rollback or an uninstallation leaves it.
    bool placeUninstaller() {
        std::string from = run_.setupFolder + kUninstallerName;
        // The first copy that succeeds ends the loop, so the install folder is used only when the
        // Windows folder refuses the file. Both strings already end with a separator.
        for (const std::string& folder : {windowsFolder_, installFolder_}) {
            if (system_.copyFileReplacing(from, folder + kUninstallerName)) {
                uninstallerFolder_ = folder;
                system_.note("uninstaller copied to " + folder + kUninstallerName);
                return true;
            }
        }
        // No copy exists in this case, but the Uninstall shortcut in submenu() still builds its
        // target from this folder if the user goes on.
        uninstallerFolder_ = windowsFolder_;
        return false;
    }

    // Failures here are silent: the product works without its uninstall entry.
    void writeUninstallEntry() {
        std::string parent = system_.uninstallKeyParent();
        // The parent is opened on its own first, so the entry is made only where the parent key
        // already exists.
        if (!platform::SettingsKey::open(platform::RootKey::LocalMachine, parent).isOpen()) return;
        std::string keyPath = parent + "\\" + kUninstallKeyName;
        platform::SettingsKey key =
            platform::SettingsKey::create(platform::RootKey::LocalMachine, keyPath);
        if (!key.isOpen()) return;
        // Listed as soon as the key is open and before any value is written, so a later rollback
        // knows of the key even if some values did not get in.
        script_.writeLine("HKLM:" + keyPath);
        std::string uninstaller = uninstallCommandProgram();
        std::string scriptPath = installFolder_ + kUninstallScriptName;
        key.writeText("DisplayName", kProductName);
        key.writeText("UninstallString", uninstaller + " " + scriptPath);
        // What the platform's program list shows and deployment tools read.
        key.writeText("QuietUninstallString", uninstaller + " /S " + scriptPath);
        key.writeText("DisplayVersion", kProductVersion);
        key.writeText("Publisher", kPublisher);
        key.writeText("InstallLocation", installFolder_);
        key.writeText("DisplayIcon", installFolder_ + "vanemark.exe");
        key.writeNumber("NoModify", 1);
        key.writeNumber("NoRepair", 1);
        // Covers the unpacked files only. The shortcuts are listed later and are not in the sum.
        key.writeNumber("EstimatedSize", installedKilobytes(script_));
        system_.note("uninstall entry HKEY_LOCAL_MACHINE\\" + keyPath);
    }

    // "Verify signature" in the file manager's menu of every file, starting the verifier window on
    // the file. Its command key is listed first: a key with subkeys cannot be deleted. Failures
    // are silent, as the uninstall entry's are.
    void writeVerifyVerb() {
        const std::string verb = system_.verbKeyParent() + "\\" + kVerbKeyName;
        const std::string command = verb + "\\command";
        platform::SettingsKey commandKey =
            platform::SettingsKey::create(platform::RootKey::ClassesRoot, command);
        if (!commandKey.isOpen()) return;
        // Both lines are written once the command key is open. If it cannot be created, the script
        // names neither key.
        script_.writeLine("HKCR:" + command);
        script_.writeLine("HKCR:" + verb);
        const std::string program = installFolder_ + kVerifierProgram;
        // Both quoted: the program's folder and the file's name may hold blanks.
        commandKey.writeText("", "\"" + program + "\" \"%1\"");
        platform::SettingsKey verbKey =
            platform::SettingsKey::create(platform::RootKey::ClassesRoot, verb);
        verbKey.writeText("", kVerbMenuText);
        verbKey.writeText("Icon", program);
        system_.note("file manager verb HKEY_CLASSES_ROOT\\" + verb);
    }

    // The uninstaller as the uninstall commands name it: quoted when its path holds a blank, so
    // that the system cannot take a shorter path ("C:\Program.exe") for the program. The script
    // path after it stays unquoted: the uninstaller takes the rest of its command line whole.
    std::string uninstallCommandProgram() const {
        // Relies on placeUninstaller() having run, since that call sets the folder.
        std::string path = uninstallerFolder_ + kUninstallerName;
        return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
    }

    // Creates one shortcut and lists it (also when saving failed). False: it failed and the user
    // did not go on.
    bool shortcut(const std::string& folder, const std::string& linkName, const std::string& target,
                  const std::string& arguments, const std::string& description) {
        std::string linkPath = withSeparator(folder) + linkName + ".lnk";
        bool saved = system_.createShortcut(target, arguments, description, linkPath);
        // Written before the result is looked at, so the script also names whatever a failed save
        // may have left behind.
        script_.writeLine("File:" + linkPath);
        if (saved) system_.note("shortcut " + linkPath);
        // Hands back only whether the link was saved. The question to the user is left to the
        // callers, which lets submenu() try four shortcuts and ask once.
        return saved;
    }

    // True means that the installation goes on, not that the shortcut exists. A shell folder that
    // cannot be found and a link that cannot be saved lead to the same question.
    bool shortcutInShellFolder(const std::string& folderName, const std::string& target,
                               const std::string& question, const std::string& title) {
        std::optional<std::string> folder = system_.shellFolder(folderName);
        if (folder && shortcut(*folder, kProductName, target, "", kProductName)) return true;
        return userGoesOn(ui_, question, title);
    }

    bool submenu() {
        std::optional<std::string> programs = system_.shellFolder("Programs");
        std::string path;
        if (programs) {
            std::string base = withSeparator(*programs);
            // sizeof counts the terminating zero, which stands in for the separator added below.
            // The name has 15 characters, so 16 are added: a base of 244 gives a path of exactly
            // 260 and passes, while 245 leaves the path empty and leads to the question.
            if (base.size() + sizeof kSubmenuName <= kMaxSubmenuPath) {
                path = base + kSubmenuName + platform::pathSeparator();
            }
        }
        if (!path.empty() && MakeFolders(ui_, path, path.size()) == kExtractOk) {
            // The folder is listed, and its path kept for the file manager, only after it was
            // made. Its shortcuts follow as separate lines.
            script_.writeLine("Dire:" + path);
            submenuPath_ = path;
        } else {
            // Without the folder no shortcut is attempted, and the answer alone decides whether
            // the installation goes on.
            return userGoesOn(ui_,
                              "Error creating \"QVN File Signer\" submenu under the Programs Menu. "
                              "Do you want to continue installation?",
                              "Unable to Create Shortcut");
        }
        std::string scriptPath = installFolder_ + kUninstallScriptName;
        bool all = true;
        // The &= evaluates its right side even when an earlier shortcut failed, so all four are
        // tried and the user is asked at most once. With && the first failure would skip the rest.
        all &= shortcut(path, kProductName, installFolder_ + "vanemark.exe", "", kProductName);
        all &= shortcut(path, "ReadMe", installFolder_ + "ReadMe.txt", "", "ReadMe");
        // The help file when the payload brought one; otherwise the user's guide that stands in.
        const std::string helpFile = platform::fileExists(installFolder_ + "vanemark.hlp")
                                         ? "vanemark.hlp"
                                         : "vanemark.html";
        all &= shortcut(path, "Help", installFolder_ + helpFile, "", "Help");
        // The script path is the shortcut's whole argument and stays unquoted, as in the uninstall
        // commands.
        all &= shortcut(path, "Uninstall", uninstallerFolder_ + kUninstallerName, scriptPath,
                        "Uninstall");
        if (all) return true;
        return userGoesOn(ui_,
                          "Error creating entries in \"QVN File Signer\" submenu. Do you want to "
                          "continue installation?",
                          "Error Create Submenu Entries");
    }

    // Undoes the installation by running its own script while that is still open, within the same
    // product scope. What was not listed stays, the copied uninstaller among it. The user is told
    // first, and the result is RolledBack whatever the script managed to remove.
    InstallResult rollBack(const std::string& scriptPath) {
        ui_.showMessage(errorBox(
            "Error installing Quorvane File Signer. The installation is not complete. The "
            "installation program will try to remove the partially installed files. Some files "
            "and directories may not be removed automatically and you should remove them "
            "manually.",
            "Installation Error"));
        ScriptActions actions;
        RunUninstallScript(script_, kProgramEntries,
                           productScriptScope(system_, installFolder_ + kUninstallScriptName),
                           actions);
        // Closed before the deletion below, because Windows normally refuses to delete a file that
        // is still open.
        script_.close();
        system_.sleepMilliseconds(500);
        platform::deleteFile(scriptPath);
        system_.note("rolled back");
        return InstallResult::RolledBack;
    }

    // The interface, the system and the run are held by reference and the window by pointer, so
    // the caller's objects have to outlive this one.
    ui::Ui& ui_;
    InstallerSystem& system_;
    const InstallRun& run_;
    UnzipWindow* window_;
    std::string installFolder_;
    // Ends with a separator once run() has passed its first check; the steps join file names to it
    // directly.
    std::string windowsFolder_;
    // Set by placeUninstaller() whether or not the copy succeeded.
    std::string uninstallerFolder_;
    std::string submenuPath_;
    UninstallScript script_;
};

constexpr size_t kFilesInTheWayShown = 10;

// The first line has to equal "Name:Quorvane File Signer" in full; a script without a first line,
// or with a longer name, belongs to someone else.
bool isScriptOfThisProduct(const std::string& scriptPath) {
    std::string line;
    return UninstallScript::openForReading(scriptPath).readLine(line) &&
           line == std::string("Name:") + kProductName;
}

// The files an earlier installation of this product listed in the folder's script.
std::vector<std::string> filesOfEarlierInstallation(const std::string& scriptPath) {
    std::vector<std::string> files;
    // A foreign script yields an empty list, so none of the files it names count as this product's
    // own.
    if (!isScriptOfThisProduct(scriptPath)) return files;
    UninstallScript script = UninstallScript::openForReading(scriptPath);
    std::string line;
    // Passes over the "Name:" line that the check above already compared.
    script.readLine(line);
    while (script.readLine(line)) {
        if (line.rfind("File:", 0) == 0) files.push_back(line.substr(5));
    }
    return files;
}

}  // namespace

std::vector<std::string> filesInTheWay(const std::string& setupFolder,
                                       const std::string& installFolder) {
    std::string folder = withSeparator(installFolder);
    std::string scriptPath = folder + kUninstallScriptName;
    std::vector<std::string> inTheWay;
    // The separator is taken off for this test. A folder that does not exist yet cannot hold files
    // in the way.
    if (!platform::folderExists(folder.substr(0, folder.size() - 1))) return inTheWay;
    std::vector<std::string> ours = filesOfEarlierInstallation(scriptPath);
    std::vector<std::string> members;
    ListPayloadFiles(withTrailingSeparator(setupFolder) + kPayloadName,
                     members);  // an unreadable payload rolls back later
    for (const std::string& member : members) {
        std::string path = folder + member;
        if (!platform::fileExists(path)) continue;
        bool listed = false;
        // Compared with samePath and not as plain text, so that two spellings it treats as one
        // path do not turn an own file into a foreign one.
        for (const std::string& file : ours) listed = listed || platform::samePath(file, path);
        if (!listed) inTheWay.push_back(path);
    }
    // Another program's script (or any other file of that name) would be replaced too.
    if (platform::fileExists(scriptPath) && !isScriptOfThisProduct(scriptPath)) {
        inTheWay.push_back(scriptPath);
    }
    return inTheWay;
}

bool installFolderIsFree(ui::Ui& ui, const std::string& setupFolder,
                         const std::string& installFolder) {
    std::vector<std::string> files = filesInTheWay(setupFolder, installFolder);
    // Nothing is shown when the folder is free. Otherwise the message appears here, so callers
    // need none of their own.
    if (files.empty()) return true;
    std::string text = "The folder\n" + withSeparator(installFolder) +
                       "\nis not empty: it holds files that this setup program did not install "
                       "there, and installing would replace them:\n";
    for (size_t i = 0; i < files.size() && i < kFilesInTheWayShown; ++i) text += files[i] + "\n";
    // The list is cut so that the box stays readable: 13 files show ten names and "... and 3
    // more.", while exactly ten show no such line.
    if (files.size() > kFilesInTheWayShown) {
        text += "... and " + std::to_string(files.size() - kFilesInTheWayShown) + " more.\n";
    }
    text += "\nChoose another folder, or move these files elsewhere first.";
    ui.showMessage(errorBox(text, kSetupTitle));
    return false;
}

InstallResult runInstallation(ui::Ui& ui, InstallerSystem& system, const InstallRun& run,
                              UnzipWindow* window) {
    return Installation(ui, system, run, window).run();
}

std::string setupFolderOf(const std::string& programPath) {
    std::string path;
    // A program path taken from a command line may be quoted, and a quote cannot be part of a
    // Windows file name, so every one is dropped.
    for (char c : programPath) {
        if (c != '"') path += c;
    }
    std::string full = platform::fullPath(path);
    // If no full path can be had, the path as given is cut instead.
    if (full.empty()) full = path;
    size_t cut = full.find_last_of(platform::pathSeparator());
    // "D:\Disk1\setup.exe" with its quotes gives D:\Disk1\, ending with the separator that
    // InstallRun::setupFolder requires. Without a separator the result is empty.
    return cut == std::string::npos ? std::string() : full.substr(0, cut + 1);
}

// Reads the words from left to right and ends at the folder option, so "/S" has to stand before
// "/D=". In "/D=C:\QVN /S" the switch becomes part of the folder.
SetupOptions parseSetupOptions(const std::string& arguments) {
    SetupOptions options;
    size_t i = 0;
    while (i < arguments.size()) {
        if (arguments[i] == ' ' || arguments[i] == '\t') {
            ++i;
            continue;
        }
        // The folder takes the rest of the line, so it needs no quotes; a starter that quotes
        // an argument with blanks ("/D=C:\My Folder") is understood too.
        bool quoted = arguments.compare(i, 4, "\"/D=") == 0;
        if (quoted || arguments.compare(i, 3, "/D=") == 0) {
            // Skips the option's own characters, four with the opening quote and three without.
            // "/S /D=C:\My Folder" gives an unattended run into C:\My Folder.
            std::string folder = arguments.substr(i + (quoted ? 4 : 3));
            while (!folder.empty() && folder.back() == ' ') folder.pop_back();
            if (quoted && !folder.empty() && folder.back() == '"') {
                // A quoted folder loses its closing quote here, and then one of two backslashes at
                // its end: C:\My Folder\\" becomes C:\My Folder\.
                folder.pop_back();
                // A backslash before a closing quote is written doubled.
                if (folder.size() >= 2 && folder.compare(folder.size() - 2, 2, "\\\\") == 0) {
                    folder.pop_back();
                }
            }
            // "/D=" with nothing after it sets an empty string, which differs from the option
            // being absent.
            options.folder = folder;
            break;
        }
        size_t end = arguments.find_first_of(" \t", i);
        std::string word = arguments.substr(i, end == std::string::npos ? end : end - i);
        // Words other than this switch are passed over without an error. The switch is accepted in
        // both cases, the folder option only with a capital D.
        if (word == "/S" || word == "/s") options.unattended = true;
        i = end == std::string::npos ? arguments.size() : end;
    }
    return options;
}

}  // namespace install
