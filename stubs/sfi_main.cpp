// The self-installer: checks the file's own signature, unpacks the archive into a fresh folder of
// its own under the user's temporary folder, runs the setup program, waits for the end of the
// setup procedure and deletes the unpacked files when the options say so. The stored folder
// (text 1) stays unused: a fixed system folder may not be writable for the user.
#include <windows.h>

#include <commctrl.h>

#include "stubs/own_archive.h"
#include "stubs/setup_wait.h"
#include "stubs/sfi_resource.h"
#include "stubs/stub_command_line.h"
#include "stubs/stub_report.h"
#include "stubs/stub_window.h"
#include "stubs/stub_zip.h"

namespace {

// Text numbers count from 1, as optionText expects, so the highest one used here, 6, must not
// exceed this count.
constexpr int kTextCount = 6;
constexpr int kSetupText = 2;
constexpr int kTitleText = 3;
constexpr int kWaitForText = 6;
constexpr uint8_t kSetupFlag = 2;
constexpr uint8_t kWaitForNamedFlag = 4;
constexpr uint8_t kDeleteFlag = 8;

// One run's state, owned by WinMain and handed to the dialog by pointer. The title may point into
// options, so it is valid only as long as this object lives.
struct Run {
    StubFile file;
    StubOptions options;
    SelfCheck check;
    StubCommandLine line;
    const char* title = "Quorvane Self-Installer";
};

// A folder no one else uses: the extracted files and whatever the setup leaves there go with it.
bool makeFreshFolder(char (&folder)[MAX_PATH]) {
    char temp[MAX_PATH];
    DWORD n = GetTempPathA(sizeof temp, temp);
    // The margin of 24 holds what is appended below: six letters, up to six digits, the backslash
    // and the terminator, 14 characters in all.
    if (n == 0 || n >= sizeof temp - 24) return false;
    // The tick count and process number only spread the starting points of stubs running side by
    // side. CreateDirectoryA decides whether a name is free, and each attempt moves on by one, so
    // 999999 is followed by 0.
    DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        textCopy(folder, sizeof folder, temp);
        textAppend(folder, sizeof folder, "qvnsfi");
        textAppendNumber(folder, sizeof folder, (seed + static_cast<DWORD>(attempt)) % 1000000);
        if (CreateDirectoryA(folder, nullptr)) {
            textAppend(folder, sizeof folder, "\\");
            return true;
        }
        // Only a name already taken is worth another attempt; any other error would most likely
        // meet the next name too.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

void status(HWND dialog, const char* text) {
    if (dialog) SetDlgItemTextA(dialog, IDC_SFI_STATUS, text);
}

// Matches the callback type of runSetupAndWait. A silent run passes null, and messages are then
// pumped without dialog handling.
void pumpDialog(void* dialog) { pumpMessages(static_cast<HWND>(dialog)); }

// Does the whole job for both kinds of run; a null dialog means silent. Returns kStubOk, a stub
// exit code or the setup's own nonzero code.
int install(Run& run, HWND dialog) {
    char folder[MAX_PATH];
    if (!makeFreshFolder(folder)) {
        setFailure("Cannot create a folder under the temporary folder");
        return kStubFolderFailed;
    }
    status(dialog, "Extracting files...");
    DialogProgress progress(dialog, IDC_SFI_PROGRESS, false);
    // The folder was just created, so overwriting is on and progress is told not to ask. The
    // archive's bytes end where the signature trailer starts.
    int rc = extractArchive(run.file, run.options.archiveStart, run.check.trailerStart, folder,
                            true, progress);
    const StubOptions& o = run.options;
    // The setup runs only after a full extraction, and only when the flag is set and a program is
    // named.
    if (rc == kStubOk && (o.flags & kSetupFlag) && optionText(o, kSetupText)[0]) {
        status(dialog, "Waiting for the setup procedure to finish...");
        if (dialog) ShowWindow(dialog, SW_MINIMIZE);
        // Null makes the wait depend on the setup's job alone.
        const char* waitFor = (o.flags & kWaitForNamedFlag) ? optionText(o, kWaitForText) : nullptr;
        DWORD exitCode = 0;
        if (!runSetupAndWait(optionText(o, kSetupText), folder, waitFor, pumpDialog, dialog,
                             exitCode)) {
            rc = kStubProgramFailed;
        } else if (exitCode != 0) {
            char reason[64] = "The setup program ended with the code ";
            textAppendNumber(reason, sizeof reason, exitCode);
            setFailure(reason);
            // The setup's code is passed on as the stub's own: a setup ending with 42 gives that
            // reason text and exit code 42.
            rc = static_cast<int>(exitCode);
        }
    }
    // Reached after a failed extraction or setup as well, so partly unpacked files go too. It must
    // stay behind the wait, as the setup runs from this folder.
    if (o.flags & kDeleteFlag) deleteTree(folder);
    return rc;
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Run* run = reinterpret_cast<Run*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            // DialogBoxParamA hands over the Run here; it is kept in the dialog's user slot, from
            // which the line above the switch fetches it for later messages.
            run = reinterpret_cast<Run*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            SetWindowTextA(dialog, run->title);
            char signer[400];
            signerLines(run->options, signer, sizeof signer);
            SetDlgItemTextA(dialog, IDC_SFI_SIGNER, signer);
            SendDlgItemMessageA(dialog, IDC_SFI_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                // install pumps messages while it works, so this procedure is entered again during
                // the call. With the buttons left enabled, a second click could start another
                // install inside the first.
                EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
                EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
                int rc = install(*run, dialog);
                EndDialog(dialog, rc == kStubOk ? kStubOk : reportFailure(rc, run->title, false));
            } else if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, kStubCancelled);
            }
            return TRUE;
        case WM_CLOSE:
            // The disabled Cancel button doubles as the sign that an install is running; closing
            // the window is then ignored.
            if (IsWindowEnabled(GetDlgItem(dialog, IDCANCEL))) EndDialog(dialog, kStubCancelled);
            return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Run run;
    int rc = readCommandLine(run.line);
    if (rc != kStubOk) return reportFailure(rc, run.title, run.line.silent);
    rc = openOwnArchive(run.file, kTextCount, run.options, run.check);
    if (rc != kStubOk) return reportFailure(rc, run.title, run.line.silent);
    // The stored title can be used only once the options are read, so earlier failures appear
    // under the built-in one.
    if (optionText(run.options, kTitleText)[0]) run.title = optionText(run.options, kTitleText);
    if (run.line.silent) {
        rc = install(run, nullptr);
        return rc == kStubOk ? kStubOk : reportFailure(rc, run.title, true);
    }
    // Registers the progress bar's window class, which must exist before the dialog is created.
    InitCommonControls();
    INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SFI), nullptr, dialogProc,
                                     reinterpret_cast<LPARAM>(&run));
    if (result == kStubCancelled) {
        setFailure("Cancelled by the user");
        return reportFailure(kStubCancelled, run.title, true);
    }
    return static_cast<int>(result);
}
