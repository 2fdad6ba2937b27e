// Drives setup.exe's wizard and UninstallQVN.exe's questions from a separate process, as a user
// would, saving a picture of every window it meets.
// Usage: setup_driver RELEASE_FOLDER INSTALL_FOLDER SCREENSHOT_FOLDER RESULT_FILE
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "install/win32/folder_page_resource.h"
#include "install/win32/options_page_resource.h"
#include "install/win32/summary_page_resource.h"
#include "install/win32/wizard_layout.h"
#include "tests/ui/window_driving.h"

using namespace gui;

namespace {

const char* const kWizardTitle = WIZARD_TITLE;
// Page 1 is expected to show this folder whenever it opens: at first, after a refused folder and
// after Back, whatever was typed before.
const char* const kDefaultFolder = "c:\\Program Files\\Brantoval\\QVN File Signer\\";

// The visible dialog with this title that holds the control (the three pages share a title).
HWND waitPage(const std::string& title, int control, int ms = 20000) {
    // Looks every 100 ms, by default up to 200 times. A timeout is recorded as a failed check and
    // gives null, so callers must test the result before using it.
    for (int waited = 0; waited < ms; waited += 100) {
        HWND w = findDialog(title);
        if (w != nullptr && GetDlgItem(w, control)) {
            pause(300);
            return w;
        }
        Sleep(100);
    }
    check(false, "window appears: " + title);
    return nullptr;
}

// Presses a button that closes the page, and waits until it has gone.
void leave(HWND page, int id) {
    // Waiting matters because the next page has the same title: a page still closing could
    // otherwise be taken for its successor.
    press(page, id);
    waitGone(page);
}

// BM_SETCHECK changes the box without sending the dialog a click notification, so the page sees
// the new state only when it reads the box.
void setChecked(HWND dialog, int id, bool on) {
    SendMessageA(GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// A control that does not exist reads as unchecked, since a message to a null window returns 0.
bool checked(HWND dialog, int id) {
    return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Starts a program and records whether that worked. On success pi holds two open handles, which
// waitExit closes. An empty folder lets the child inherit the driver's current folder.
bool start(const std::string& commandLine, const std::string& folder, PROCESS_INFORMATION& pi) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // CreateProcessA takes a writable buffer, hence the copy with its own ending zero. The
    // program's name is parsed from this line, so callers quote paths that may contain blanks.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    return check(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                folder.empty() ? nullptr : folder.c_str(), &si, &pi) != FALSE,
                 "starts: " + commandLine);
}

// Waits up to 20 seconds and returns the exit code; a process that overstays is killed and
// recorded as a failure. Both handles are closed here, so it must be called once at most for each
// started process.
DWORD waitExit(PROCESS_INFORMATION& pi, const std::string& what) {
    DWORD code = 999;
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 1);
        check(false, what + " ends");
    }
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

// A folder of that name does not count as a file.
bool fileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Only the presence of the key is tested, not the command stored in it. It is expected after setup
// and gone after the uninstaller has run.
bool verbKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "*\\shell\\QVNVerify\\command", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// Returns the registered uninstall command, or an empty string when the entry's key cannot be
// opened; uninstall() uses that to see that the entry is gone.
std::string uninstallString() {
    HKEY key = nullptr;
    char value[1024] = {};
    // One byte less than the buffer is offered, so the last byte stays zero and the text is
    // terminated even if the stored value is not.
    DWORD size = sizeof value - 1;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                      "Software\\microsoft\\windows\\CurrentVersion\\Uninstall\\QVN File Signer", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
        return "";
    }
    RegQueryValueExA(key, "UninstallString", nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                     &size);
    RegCloseKey(key);
    return value;
}

// The wizard, there and back: the default folder comes back after Back, the options keep their
// state, and the summary lists only the chosen ones.
void wizard(const std::string& release, const std::string& target) {
    PROCESS_INFORMATION setup{};
    if (!start("\"" + release + "\\setup.exe\"", release, setup)) return;
    // target has to end in a backslash, or its last letter would be cut off here. "C:\QVN\" is
    // typed as "C:\QVN", and page 2 must then show it with the backslash put back.
    std::string typed = target.substr(0, target.size() - 1);  // without the final backslash

    HWND page = waitPage(kWizardTitle, IDC_FOLDER_EDIT);
    if (!page) return;
    checkEqual(windowText(page), "Quorvane File Signer 1.2 - Setup ", "page title");
    checkEqual(itemText(page, IDC_FOLDER_EDIT), kDefaultFolder, "page 1 folder");
    check(!IsWindowEnabled(GetDlgItem(page, IDC_WIZARD_BACK)), "Back disabled on page 1");
    check(isDefault(page, IDOK) && !isDefault(page, IDC_WIZARD_BACK),
          "page 1: Next is the default");
    screenshot(page, "page1-folder");

    // A folder holding a file of the user's that setup would replace is refused; page 1 again.
    const std::string busy = "C:\\QVN GUI Busy\\";
    // ReadMe.txt is one of the names setup installs, which is what makes this folder a conflict.
    CreateDirectoryA(busy.c_str(), nullptr);
    if (FILE* f = std::fopen((busy + "ReadMe.txt").c_str(), "wb")) {
        std::fputs("the user's own notes", f);
        std::fclose(f);
    }
    SetWindowTextA(GetDlgItem(page, IDC_FOLDER_EDIT), busy.c_str());
    // The page closes before the refusal is shown, so the box is answered only after the page has
    // gone.
    leave(page, IDOK);
    answerBoxStarting("Quorvane File Signer - Setup", "The folder\n" + busy + "\nis not empty",
                      IDOK, "folder-not-empty");
    // Page 1 comes back as a new window; the old handle is no longer valid, so the page is looked
    // up again after each step.
    page = waitPage(kWizardTitle, IDC_FOLDER_EDIT);
    if (!page) return;
    checkEqual(itemText(page, IDC_FOLDER_EDIT), kDefaultFolder, "page 1 asks again");
    check(fileExists(busy + "ReadMe.txt") && !fileExists(busy + "vanemark.exe"),
          "the busy folder is left as it was");
    // RemoveDirectoryA removes only an empty folder, so the file has to go first.
    DeleteFileA((busy + "ReadMe.txt").c_str());
    RemoveDirectoryA(busy.c_str());
    SetWindowTextA(GetDlgItem(page, IDC_FOLDER_EDIT), typed.c_str());
    leave(page, IDOK);

    page = waitPage(kWizardTitle, IDC_OPTIONS_DESKTOP);
    if (!page) return;
    checkEqual(itemText(page, IDC_OPTIONS_FOLDER), target, "page 2 folder with a backslash");
    check(isDefault(page, IDOK) && !isDefault(page, IDC_WIZARD_BACK),
          "page 2: Next is the default");
    check(checked(page, IDC_OPTIONS_DESKTOP) && checked(page, IDC_OPTIONS_START_MENU),
          "both options on at first");
    check(checked(page, IDC_OPTIONS_VERIFY_VERB), "the Verify signature option on at first");
    screenshot(page, "page2-all-options");
    leave(page, IDC_WIZARD_BACK);

    page = waitPage(kWizardTitle, IDC_FOLDER_EDIT);
    if (!page) return;
    checkEqual(itemText(page, IDC_FOLDER_EDIT), kDefaultFolder, "Back shows the default again");
    // Back has put the default in the field, so the target must be typed again before going on, or
    // setup would install to the default folder.
    SetWindowTextA(GetDlgItem(page, IDC_FOLDER_EDIT), typed.c_str());
    leave(page, IDOK);

    page = waitPage(kWizardTitle, IDC_OPTIONS_DESKTOP);
    if (!page) return;
    setChecked(page, IDC_OPTIONS_DESKTOP, false);
    setChecked(page, IDC_OPTIONS_START_MENU, false);
    setChecked(page, IDC_OPTIONS_VERIFY_VERB, false);
    screenshot(page, "page2-no-options");
    leave(page, IDOK);

    page = waitPage(kWizardTitle, IDC_SUMMARY_FOLDER);
    if (!page) return;
    // The three texts are joined so that one check covers them: the result is empty only if each
    // line is.
    checkEqual(itemText(page, IDC_SUMMARY_OPTION1) + itemText(page, IDC_SUMMARY_OPTION2) +
                   itemText(page, IDC_SUMMARY_OPTION3),
               "", "no option lines");
    checkEqual(itemText(page, IDOK), "&Finish", "Finish button");
    screenshot(page, "page3-no-options");
    leave(page, IDC_WIZARD_BACK);

    page = waitPage(kWizardTitle, IDC_OPTIONS_DESKTOP);
    if (!page) return;
    check(!checked(page, IDC_OPTIONS_DESKTOP) && !checked(page, IDC_OPTIONS_START_MENU),
          "the options kept their state");
    // With only this option on, its line must move up into the first summary slot, leaving no gap
    // where the Desktop line would be.
    setChecked(page, IDC_OPTIONS_START_MENU, true);
    leave(page, IDOK);
    page = waitPage(kWizardTitle, IDC_SUMMARY_FOLDER);
    if (!page) return;
    checkEqual(itemText(page, IDC_SUMMARY_OPTION1), "*  Add a menu item to the Start Menu.",
               "Start Menu line right under the submenu line");
    screenshot(page, "page3-start-menu-only");
    leave(page, IDC_WIZARD_BACK);

    page = waitPage(kWizardTitle, IDC_OPTIONS_DESKTOP);
    if (!page) return;
    // The Start Menu box is still on from the previous visit, so switching on these two selects
    // all three options.
    setChecked(page, IDC_OPTIONS_DESKTOP, true);
    setChecked(page, IDC_OPTIONS_VERIFY_VERB, true);
    leave(page, IDOK);
    page = waitPage(kWizardTitle, IDC_SUMMARY_FOLDER);
    if (!page) return;
    checkEqual(itemText(page, IDC_SUMMARY_FOLDER), target, "summary folder");
    // The bar keeps the slots apart, so a line that lands in the wrong slot or runs into its
    // neighbour does not pass.
    checkEqual(itemText(page, IDC_SUMMARY_OPTION1) + "|" + itemText(page, IDC_SUMMARY_OPTION2),
               "*  Place a shortcut icon on the Desktop.|*  Add a menu item to the Start Menu.",
               "both option lines");
    checkEqual(itemText(page, IDC_SUMMARY_OPTION3),
               "*  Add \"Verify signature\" to the file manager's menu of every file.",
               "the verb's line");
    screenshot(page, "page3-all-options");
    // The last page: Finish has the focus and the default frame, so Enter installs.
    check(focusOf(page) == GetDlgItem(page, IDOK), "page 3: the focus is on Finish");
    check(isDefault(page, IDOK) && !isDefault(page, IDC_WIZARD_BACK),
          "page 3: Finish is the default, Back is not");
    // Enter reaches the default button through the dialog's message loop, so the keys are posted;
    // a sent message would bypass that loop. The handle is kept because the focus may have moved
    // by the time of the key-up.
    HWND focused = focusOf(page);
    PostMessageA(focused, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(focused, WM_KEYUP, VK_RETURN, 0);

    // The unpacking is quick; its window is pictured when the driver catches it.
    for (int waited = 0; waited < 3000; waited += 20) {
        // #32770 is the system's window class for dialogs. Missing this window is not a failure:
        // the loop ends as soon as the completion message appears, or after about 150 looks.
        HWND unzip = FindWindowA("#32770", ("Installing files to: " + target).c_str());
        if (unzip != nullptr) {
            // It may close while it is pictured: a picture is kept when there is one.
            bool saved = pictureIfStillShown(unzip, "unzipping");
            note(std::string("seen the unzipping window") + (saved ? ", pictured" : ""));
            break;
        }
        if (FindWindowA("#32770", "Installation Complete")) break;
        Sleep(20);
    }
    // The completion message is in front: the file manager opens only once it is answered.
    if (HWND done = waitDialog("Installation Complete")) {
        check(FindWindowA(nullptr, "QVN File Signer") == nullptr,
              "no file manager over the completion message");
        check(GetForegroundWindow() == done, "the completion message is the active window");
    }
    answerBoxStarting(
        "Installation Complete",
        "The installation procedure has completed. Please read ReadMe.txt before running "
        "the program.",
        IDOK, "installation-complete");
    check(waitExit(setup, "setup") == 0, "setup exits 0");
    // The files are checked only after setup has exited, so none can still be on its way.
    for (const char* f : {"vanemark.exe", "vanecli.exe", "vanecheck.exe", "vaneverify.exe",
                          "ReadMe.txt", "deinst.lst"}) {
        check(fileExists(target + f), std::string("installed ") + f);
    }
    check(verbKeyExists(), "the Verify signature verb is registered");
    // The file manager opened on the submenu.
    for (int waited = 0; waited < 10000; waited += 100) {
        // The window is matched by title alone, whatever its class, and is asked to close once it
        // has been seen.
        if (HWND files = FindWindowA(nullptr, "QVN File Signer")) {
            check(true, "the file manager shows the submenu");
            PostMessageA(files, WM_CLOSE, 0, 0);
            break;
        }
        Sleep(100);
    }
}

const char* const kStepsTitle = "Quorvane (tm) File Signer - Version 1.2";

// The installed signer, left open for the uninstaller to meet.
bool installedSigner(const std::string& target, PROCESS_INFORMATION& signer) {
    // target already ends in a backslash, so the name is simply appended. The process is left
    // running on success, and its handles pass to uninstall(), which waits for it and closes them.
    if (!start("\"" + target + "vanemark.exe\"", target, signer)) return false;
    HWND steps = waitDialog(kStepsTitle);
    if (steps) screenshot(steps, "installed-vanemark");
    return steps != nullptr;
}

// Expects the signer to be running on entry. The unattended run comes first because it must change
// nothing; the attended run then goes through the questions and really removes the program.
void uninstall(const std::string& target, PROCESS_INFORMATION& signer) {
    std::string command = uninstallString();
    // The list file must follow a blank and be given by its full path in the target folder.
    check(command.find(" " + target + "deinst.lst") != std::string::npos,
          "uninstall command: " + command);
    const char* const running = "The Quorvane File Signer (vanemark) is running.";

    // Unattended, a running signer ends the run at once, with nothing removed.
    size_t space = command.find(' ', command.find("UninstallQVN.exe"));
    PROCESS_INFORMATION quiet{};
    if (space != std::string::npos &&
        start(command.substr(0, space) + " /S" + command.substr(space), "", quiet)) {
        // The exit code shows that the run ended by itself; the file checks after it show that it
        // stopped before deleting anything.
        check(waitExit(quiet, "the unattended uninstaller") == 5,
              "unattended, a running signer gives 5");
        check(fileExists(target + "vanemark.exe") && fileExists(target + "deinst.lst"),
              "and nothing is removed");
    }

    PROCESS_INFORMATION un{};
    if (!start(command, "", un)) return;
    answerBoxStarting(
        "Uninstalling Quorvane File Signer",
        "This uninstallation program will remove the program:\n\"Quorvane File Signer\"", IDYES,
        "uninstall-question");
    // The first Retry is pressed on purpose with the signer still open, so the same question has
    // to come up again.
    answerBoxStarting("Uninstalling Quorvane File Signer", running, IDRETRY, "signer-running");
    // Retry while it still runs asks again; once it is closed, Retry goes on.
    if (HWND again = waitDialog("Uninstalling Quorvane File Signer")) {
        checkStarts(itemText(again, kMessageText), running, "asked again while it runs");
        check(fileExists(target + "vanemark.exe"), "nothing removed while the signer runs");
        // The signer is asked to close as a user would close it, and its exit is awaited before
        // Retry; pressing Retry earlier could find it still running.
        if (HWND steps = findDialog(kStepsTitle)) PostMessageA(steps, WM_CLOSE, 0, 0);
        waitExit(signer, "vanemark");
        press(again, IDRETRY);
        waitGone(again);
    }
    answerBoxStarting("Removing User Preference Settings?",
                      "The uninstallation program has removed the program files", IDNO,
                      "user-settings-question");
    // The uninstaller is still at work after its last question is answered, so files and registry
    // are checked only once it has ended.
    waitExit(un, "the uninstaller");
    for (const char* f : {"vanemark.exe", "vanecli.exe", "ReadMe.txt", "deinst.lst"}) {
        check(!fileExists(target + f), std::string("removed ") + f);
    }
    // An empty string here means that the key could no longer be opened.
    check(uninstallString().empty(), "uninstall entry removed");
    check(!verbKeyExists(), "the Verify signature verb removed");
}

}  // namespace

// Runs the wizard first, since the signer and the uninstaller come from what it installs. Exit
// code 2 stands for a wrong number of arguments or results that could not be started; otherwise
// endResults supplies the code.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: setup_driver RELEASE_FOLDER INSTALL_FOLDER SCREENSHOT_FOLDER "
                     "RESULT_FILE\n");
        return 2;
    }
    std::string release = argv[1];
    std::string target = argv[2];
    if (!startResults(argv[3], argv[4])) return 2;
    wizard(release, target);
    PROCESS_INFORMATION signer{};
    // The uninstaller is driven only if the installed signer has shown its window, because its
    // questions about a running signer depend on that.
    if (installedSigner(target, signer)) uninstall(target, signer);
    return endResults();
}
