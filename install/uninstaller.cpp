/*
 * Carries one uninstallation from the command line to a result code. The parsed request names a
 * script; the run opens it, takes the program's name from the first line, asks for consent, waits
 * until the signer has ended and carries out the program entries, then, on a second Yes, the user
 * entries. Both passes share one scope and one record of skipped entries, which is shown after the
 * script has been closed and deleted. Every return before the first pass leaves the script on
 * disk, so the uninstallation can be started again.
 */
#include "install/uninstaller.h"

#include "install/uninstall_script.h"
#include "platform/files.h"

namespace install {

namespace {

const char kManualRemoval[] =
    "\nThe program cannot be removed by this uninstallation\nprogram. You should remove the "
    "program manually.";

std::string firstQuestion(const std::string& name) {
    return "This uninstallation program will remove the program:\n\"" + name +
           "\"\nAfter removing this program, you will not be able to use it any more.\n\n"
           "ARE YOU SURE YOU WANT TO REMOVE THIS PROGRAM?\n";
}

std::string secondQuestion(const std::string& name) {
    return "The uninstallation program has removed the program files and general registry "
           "entries of the application program:\n\"" +
           name +
           "\"\nHowever, the user preference settings are not removed yet.\n\n"
           "Do you want to remove the user preference settings?\n\n"
           "Note: If you answer \"Yes\" here, all your preference settings for this program "
           "will be removed. If you answer \"No\", these settings will be retained and they "
           "will become the default settings when you later re-install this program or install "
           "an updated version.\n\n"
           "In any case, the files created by the user after the installation, such as "
           "signature files, notary certificates and the Trusted List, will not be removed. In "
           "addition, the main program directory and some subdirectories that may contain user "
           "files are not removed either. You may manually remove these files and directories "
           "if you are sure you will not need them later.";
}

// Caps the entries listed, so the message stays short however many were skipped.
constexpr size_t kSkippedLinesShown = 20;

// With 23 lines the first 20 are listed and "... and 3 more." follows; with exactly 20 the closing
// line is left out.
std::string skippedEntries(const std::vector<std::string>& lines) {
    std::string text =
        "These entries of the uninstallation script were not carried out, since they name "
        "places that the setup program does not write to:\n";
    for (size_t i = 0; i < lines.size() && i < kSkippedLinesShown; ++i) text += lines[i] + "\n";
    if (lines.size() > kSkippedLinesShown) {
        text += "... and " + std::to_string(lines.size() - kSkippedLinesShown) + " more.\n";
    }
    return text;
}

// The signer writes every setting back when it ends: removing them under it would be undone.
bool signerClosed(ui::Ui& ui, InstallerSystem& system, bool unattended, const std::string& title) {
    // The signer is looked for again after each Retry, so a Retry with the signer still open
    // brings the question back instead of going on.
    while (system.signerRunning()) {
        const char text[] =
            "The Quorvane File Signer (vanemark) is running. Close it first, then click Retry.\n\n"
            "Cancel stops the uninstallation; nothing has been removed.";
        // No one is there to click Retry, so an unattended run reports once and gives up; looping
        // here would not end while the signer stays open.
        if (unattended) {
            ui.showMessage(ui::message(text, title, ui::Icon::Warning));
            return false;
        }
        if (ui.showMessage(ui::message(text, title, ui::Icon::Warning, ui::Buttons::RetryCancel,
                                       0)) != ui::Answer::Retry) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Given /S "C:\My Tools\Deinst.lst", the result is an unattended request for the path without its
// quotes; "/S" alone gives an unattended run of the default script.
UninstallRequest parseUninstallCommandLine(const std::string& commandLine) {
    UninstallRequest request;
    std::string path = commandLine;
    // The switch counts only when it stands alone or a blank follows, so "/Setup.lst" is taken as
    // a path. The comparison is case-sensitive: "/s" is a path too.
    if (path == "/S" || path.rfind("/S ", 0) == 0) {
        request.unattended = true;
        path = path.substr(2);
        while (!path.empty() && path.front() == ' ') path.erase(0, 1);
    }
    // A starter that quotes a path with blanks leaves the quotes in; no file name holds them.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
        // The length test keeps a lone quote from counting as both ends. A pair of quotes with
        // nothing between leaves an empty path, which becomes the default name below.
        path = path.substr(1, path.size() - 2);
    }
    request.scriptPath = path.empty() ? std::string(kDefaultScriptName) : path;
    return request;
}

int runUninstaller(ui::Ui& ui, const UninstallRequest& request, InstallerSystem& system) {
    const std::string& path = request.scriptPath;
    UninstallScript script = UninstallScript::openForReading(path);
    if (!script.isOpen()) {
        ui.showMessage(
            ui::message("Cannot open Uninstallation Script File:\n" + path + kManualRemoval,
                        "Cannot Open Uninstallation Script File", ui::Icon::Error));
        return kScriptNotOpened;
    }
    std::string first;
    // An empty file and a file of another kind both stop here, before anything is removed. rfind
    // with position 0 tests only the start of the line.
    if (!script.readLine(first) || first.rfind("Name:", 0) != 0) {
        ui.showMessage(
            ui::message("Error readingg Uninstallation Script File:\n" + path + kManualRemoval,
                        "Error reading Uninstallation Script File", ui::Icon::Error));
        return kScriptNotReadable;
    }
    // Skips the five characters of "Name:" and keeps the rest unchanged, blanks included:
    // "Name:Signer" gives "Signer".
    std::string name = first.substr(5);
    if (!request.unattended &&
        ui.showMessage(ui::message(firstQuestion(name), "Uninstalling " + name, ui::Icon::Error,
                                   ui::Buttons::YesNo, 1)) != ui::Answer::Yes) {
        return kUninstallDeclined;
    }
    // This has to come before the first pass: the message shown there promises that nothing has
    // been removed when the user cancels.
    if (!signerClosed(ui, system, request.unattended, "Uninstalling " + name)) {
        return kSignerStillRunning;
    }
    // One scope serves both passes, so the user entries are held to the same places as the program
    // entries.
    ScriptScope scope = productScriptScope(system, path);
    ScriptActions actions;
    RunUninstallScript(script, kProgramEntries, scope, actions);
    // A No here, like an unattended run, keeps the settings and does not change the result code.
    if (!request.unattended &&
        ui.showMessage(ui::message(secondQuestion(name), "Removing User Preference Settings?",
                                   ui::Icon::Question, ui::Buttons::YesNo, 1)) == ui::Answer::Yes) {
        RunUninstallScript(script, kUserEntries, scope, actions);
    }
    // The script has to be closed before it is deleted, since Windows refuses to delete a file
    // held open without delete sharing. Both passes read from it, so it cannot be closed earlier.
    script.close();
    system.sleepMilliseconds(500);
    platform::deleteFile(path);
    // The script is gone by now, so this message is where the user learns what was left in place.
    // It is shown in unattended runs too, and the separate code tells the starting program.
    if (!actions.skipped.empty()) {
        ui.showMessage(ui::message(skippedEntries(actions.skipped), "Uninstalling " + name,
                                   ui::Icon::Warning));
        return kEntriesSkipped;
    }
    return kUninstallDone;
}

}  // namespace install
