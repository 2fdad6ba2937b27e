// Works a stub's dialog from a separate process: starts the stub, finds its dialog by title,
// reads its fields, saves a picture, types a target folder (self-extractor), presses the button
// that unpacks, confirms the closing message and reports the stub's exit code.
// Usage: stub_dialog_driver sfx|sfi STUB TITLE FOLDER PICTURE RESULT_FILE
#include <windows.h>

#include <cstdio>
#include <string>

#include "stubs/sfi_resource.h"
#include "stubs/sfx_resource.h"
#include "tests/ui/window_pictures.h"

namespace {

FILE* g_result = nullptr;

void note(const std::string& line) {
    std::fprintf(g_result, "%s\n", line.c_str());
    std::fflush(g_result);
}

HWND waitForDialog(const char* title, HWND other = nullptr) {
    for (int i = 0; i < 300; ++i) {
        HWND w = FindWindowA("#32770", title);
        if (w && w != other && IsWindowVisible(w)) return w;
        Sleep(100);
    }
    return nullptr;
}

std::string text(HWND dialog, int id) {
    char buffer[1024] = {};
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    std::string s;
    for (const char* p = buffer; *p; ++p) {
        if (*p == '\r') continue;
        s += *p == '\n' ? '|' : *p;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) return 2;
    std::string mode = argv[1];
    const char* title = argv[3];
    g_result = std::fopen(argv[6], "w");
    if (!g_result) return 2;
    std::string line = std::string("\"") + argv[2] + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(argv[2], &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        note("RESULT cannot start");
        return 1;
    }
    HWND dialog = waitForDialog(title);
    if (!dialog) {
        note("RESULT no dialog");
        TerminateProcess(pi.hProcess, 1);
        return 1;
    }
    if (mode == "sfx") {
        note("welcome: " + text(dialog, IDC_SFX_WELCOME));
        note("folder: " + text(dialog, IDC_SFX_FOLDER));
        note("signer: " + text(dialog, IDC_SFX_SIGNER));
        note(std::string("overwrite: ") +
             (IsDlgButtonChecked(dialog, IDC_SFX_OVERWRITE) == BST_CHECKED ? "on" : "off"));
    } else {
        note("signer: " + text(dialog, IDC_SFI_SIGNER));
    }
    note(std::string("picture: ") + (saveWindowPicture(dialog, argv[5]) ? "saved" : "failed"));
    if (mode == "sfx") SetDlgItemTextA(dialog, IDC_SFX_FOLDER, argv[4]);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    if (mode == "sfx") {
        // The closing message box carries the same title.
        HWND box = waitForDialog(title, dialog);
        if (box) {
            char message[512] = {};
            GetDlgItemTextA(box, 65535, message, sizeof message);
            std::string m;
            for (const char* p = message; *p; ++p) m += *p == '\n' ? '|' : *p;
            note("message: " + m);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        } else {
            note("message: none");
        }
    }
    DWORD code = 99;
    if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 1);
    note("exit: " + std::to_string(code));
    note("RESULT done");
    std::fclose(g_result);
    return 0;
}
