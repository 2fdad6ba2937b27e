/*
 * Keeps a dialog responsive during long work, reports extraction progress and turns a typed folder
 * into a full path. The work runs on the dialog's own thread, so progress pumps the waiting
 * messages itself.
 */
#include "stubs/stub_window.h"

#include <commctrl.h>

#include "stubs/stub_report.h"

void pumpMessages(HWND dialog) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Handles keys such as Tab and Enter for the dialog; a message it has processed must not
        // be dispatched again.
        if (dialog && IsDialogMessageA(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

ReplaceAnswer DialogProgress::askReplace(const char* path) {
    // Unattended runs overwrite only as the flags say: an existing file is kept.
    if (!ask_ || !dialog_) return ReplaceAnswer::Skip;
    char text[MAX_PATH + 64];
    textCopy(text, sizeof text, "The file\n");
    textAppend(text, sizeof text, path);
    textAppend(text, sizeof text, "\nexists already. Replace it?");
    int answer =
        MessageBoxA(dialog_, text, "Confirm File Replace", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) return ReplaceAnswer::Replace;
    return answer == IDNO ? ReplaceAnswer::Skip : ReplaceAnswer::Cancel;
}

void DialogProgress::progress(uint64_t done, uint64_t total) {
    if (!dialog_) return;
    // 50 of 200 gives 25; an empty total counts as finished. The bar is only told of changes, but
    // messages are pumped on every call.
    int percent = total ? static_cast<int>(done * 100 / total) : 100;
    if (percent != shown_) {
        shown_ = percent;
        SendDlgItemMessageA(dialog_, bar_, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    }
    pumpMessages(dialog_);
}

bool fullFolder(const char* typed, char (&folder)[MAX_PATH]) {
    while (*typed == ' ') ++typed;
    char trimmed[MAX_PATH];
    textCopy(trimmed, sizeof trimmed, typed);
    size_t n = textLength(trimmed);
    while (n && trimmed[n - 1] == ' ') trimmed[--n] = 0;
    if (n == 0) return false;
    // The limit leaves room for the backslash: the longest accepted path has 258 characters, and
    // the backslash and terminator fill the last two places.
    DWORD length = GetFullPathNameA(trimmed, MAX_PATH - 1, folder, nullptr);
    if (length == 0 || length >= MAX_PATH - 1) return false;
    if (folder[length - 1] != '\\') {
        folder[length] = '\\';
        folder[length + 1] = 0;
    }
    return true;
}
