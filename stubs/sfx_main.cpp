// The self-extractor: shows the welcome text and the stored options, lets the user change the
// folder, unpacks the archive after checking the file's own signature, and starts the program
// the options name.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include "stubs/own_archive.h"
#include "stubs/sfx_resource.h"
#include "stubs/stub_command_line.h"
#include "stubs/stub_report.h"
#include "stubs/stub_window.h"
#include "stubs/stub_zip.h"

namespace {

// Text numbers count from 1, as optionText expects, so none may exceed this count.
constexpr int kTextCount = 5;
constexpr int kFolderText = 1;
constexpr int kProgramText = 2;
constexpr int kWelcomeText = 3;
constexpr uint8_t kOverwriteFlag = 1;
constexpr uint8_t kStartFlag = 2;
constexpr char kTitle[] = "Quorvane Self Extracting Archive";

// One run's state, owned by WinMain and lent to the dialog by pointer. file stays open throughout,
// since the archive is read from it after the options.
struct Run {
    StubFile file;
    StubOptions options;
    SelfCheck check;
    StubCommandLine line;
};

// Both are needed: the flag and a program name that is not empty. The dialog's display and unpack
// use this same test, so they agree.
bool startsProgram(const Run& run) {
    return (run.options.flags & kStartFlag) && optionText(run.options, kProgramText)[0];
}

// Unpacks into folder and starts the program when asked. Returns an exit code.
int unpack(Run& run, const char* folder, bool overwrite, HWND dialog) {
    // Replacing files is asked about only when the run is not silent.
    DialogProgress progress(dialog, IDC_SFX_PROGRESS, !run.line.silent);
    int rc = extractArchive(run.file, run.options.archiveStart, run.check.trailerStart, folder,
                            overwrite, progress);
    // A failed or cancelled extraction never reaches the program start.
    if (rc != kStubOk || !startsProgram(run)) return rc;
    const char* program = optionText(run.options, kProgramText);
    char path[MAX_PATH];
    // A name that starts with a backslash or has a colon second is taken as it stands. With the
    // folder C:\App\, the name run.exe becomes C:\App\run.exe, while D:\run.exe stays unchanged.
    // This relies on folder ending with a backslash, as fullFolder leaves it.
    bool relative = program[0] != '\\' && program[1] != ':';
    textCopy(path, sizeof path, relative ? folder : "");
    textAppend(path, sizeof path, program);
    // ShellExecuteA returns a value above 32 on success; 32 and below are error codes. The target
    // folder becomes the program's working folder.
    if (reinterpret_cast<INT_PTR>(
            ShellExecuteA(dialog, "open", path, nullptr, folder, SW_SHOWNORMAL)) <= 32) {
        setFailure("Cannot start the program", path);
        return kStubProgramFailed;
    }
    return kStubOk;
}

// Switches the controls that could change or restart the job. Cancel is among them, and its state
// also tells WM_CLOSE whether the dialog may be closed.
void enableControls(HWND dialog, bool enable) {
    const int controls[] = {IDC_SFX_FOLDER, IDC_SFX_OVERWRITE, IDOK, IDCANCEL};
    for (int id : controls) EnableWindow(GetDlgItem(dialog, id), enable);
}

// Runs the extraction inside the button's message. A folder that cannot be used leaves the dialog
// open for another try; once unpacking has begun, both success and failure end the dialog.
void onUnzip(HWND dialog, Run& run) {
    char typed[MAX_PATH], folder[MAX_PATH];
    GetDlgItemTextA(dialog, IDC_SFX_FOLDER, typed, sizeof typed);
    // Checked before anything is disabled, so that the user can correct the text and press the
    // button again.
    if (!fullFolder(typed, folder)) {
        MessageBoxA(dialog, "Please type the folder to unzip to.", kTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    bool overwrite = IsDlgButtonChecked(dialog, IDC_SFX_OVERWRITE) == BST_CHECKED;
    // The progress calls pump messages during unpack, so the button could otherwise be pressed
    // again and start a second extraction within the first. The folder and the overwrite choice
    // are already read at this point.
    enableControls(dialog, false);
    SetDlgItemTextA(dialog, IDC_SFX_STATUS, "Unzipping...");
    int rc = unpack(run, folder, overwrite, dialog);
    if (rc != kStubOk) {
        SetDlgItemTextA(dialog, IDC_SFX_STATUS, failureReason());
        // The message box comes up while the dialog still shows the reason; the code then becomes
        // the result of DialogBoxParamA.
        EndDialog(dialog, reportFailure(rc, kTitle, false));
        return;
    }
    char done[MAX_PATH + 64];
    textCopy(done, sizeof done, "The files were unzipped to\n");
    textAppend(done, sizeof done, folder);
    MessageBoxA(dialog, done, kTitle, MB_OK | MB_ICONINFORMATION);
    EndDialog(dialog, kStubOk);
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Run* run = reinterpret_cast<Run*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            // The Run arrives only with this message; the user slot keeps it for the later ones.
            run = reinterpret_cast<Run*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            SetDlgItemTextA(dialog, IDC_SFX_WELCOME, optionText(run->options, kWelcomeText));
            char signer[400];
            signerLines(run->options, signer, sizeof signer);
            SetDlgItemTextA(dialog, IDC_SFX_SIGNER, signer);
            // No more than the folder buffer holds, so that a typed name is never cut short.
            SendDlgItemMessageA(dialog, IDC_SFX_FOLDER, EM_LIMITTEXT, MAX_PATH - 1, 0);
            // A folder from the command line takes precedence over the stored one; here it is only
            // a proposal that the user can edit.
            SetDlgItemTextA(
                dialog, IDC_SFX_FOLDER,
                run->line.folder[0] ? run->line.folder : optionText(run->options, kFolderText));
            CheckDlgButton(dialog, IDC_SFX_OVERWRITE,
                           (run->options.flags & kOverwriteFlag) ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(dialog, IDC_SFX_START,
                           startsProgram(*run) ? BST_CHECKED : BST_UNCHECKED);
            SetDlgItemTextA(dialog, IDC_SFX_PROGRAM,
                            startsProgram(*run) ? optionText(run->options, kProgramText) : "");
            SendDlgItemMessageA(dialog, IDC_SFX_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
            // The folder is what the user may change; the welcome text is only read.
            SetFocus(GetDlgItem(dialog, IDC_SFX_FOLDER));
            // FALSE tells the dialog manager that the focus is already set; TRUE would move it to
            // the first control that accepts it.
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK)
                onUnzip(dialog, *run);
            else if (LOWORD(wParam) == IDCANCEL)
                EndDialog(dialog, kStubCancelled);
            return TRUE;
        case WM_CLOSE:
            // Cancel is disabled while files are being unpacked, and the window then ignores a
            // request to close.
            if (IsWindowEnabled(GetDlgItem(dialog, IDCANCEL))) EndDialog(dialog, kStubCancelled);
            return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Run run;
    int rc = readCommandLine(run.line);
    if (rc != kStubOk) return reportFailure(rc, kTitle, run.line.silent);
    // Must succeed before the folder checks and unpack, which use the options, the archive's start
    // and the trailer's position filled in here.
    rc = openOwnArchive(run.file, kTextCount, run.options, run.check);
    if (rc != kStubOk) return reportFailure(rc, kTitle, run.line.silent);
    // Only the archive's maker may send its files into the root of a drive.
    if (run.line.folder[0] && isRootFolder(run.line.folder) &&
        !textEqualNoCase(run.line.folder, optionText(run.options, kFolderText))) {
        setFailure("The /D= folder is the root of a drive; name a folder on it", run.line.folder);
        return reportFailure(kStubBadOption, kTitle, run.line.silent);
    }
    if (run.line.silent) {
        char folder[MAX_PATH];
        // The same precedence as in the dialog: the /D= folder first, then the stored one.
        const char* typed =
            run.line.folder[0] ? run.line.folder : optionText(run.options, kFolderText);
        if (!fullFolder(typed, folder)) {
            setFailure("No folder to unzip to");
            return reportFailure(kStubFolderFailed, kTitle, true);
        }
        // With no dialog, the stored flag alone decides on overwriting; where a replacement is
        // asked about, the answer is to skip the file.
        rc = unpack(run, folder, (run.options.flags & kOverwriteFlag) != 0, nullptr);
        return rc == kStubOk ? kStubOk : reportFailure(rc, kTitle, true);
    }
    // The progress bar is a common control, and its class must be registered before the dialog is
    // created.
    InitCommonControls();
    INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SFX), nullptr, dialogProc,
                                     reinterpret_cast<LPARAM>(&run));
    if (result == kStubCancelled) {
        // Has no effect when a reason is already recorded. The report goes to standard error only,
        // as users need no message box about their own choice.
        setFailure("Cancelled by the user");
        return reportFailure(kStubCancelled, kTitle, true);
    }
    return static_cast<int>(result);
}
