// Helper of the installer's end-to-end tests under Wine.
//   setup_probe links LINK...            prints "target|arguments|description" of each shortcut,
//                                        read back through the shell's link object
//   setup_probe answer TITLE BUTTON...   waits for each message box in turn (BUTTON yes, no or ok)
//                                        and presses the button; prints each box's text
//   setup_probe window TITLE             waits for a top-level window and closes it
//   setup_probe verb FILE                runs the command of the file manager's "Verify
//                                        signature" verb on FILE, as the file manager does, and
//                                        prints the verifier window's file and result lines
// Exit code 0 when everything was found.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "checker/win32/check_window_resource.h"
#include "platform/shell.h"

namespace {

HWND waitWindow(const char* className, const std::string& title, int ms) {
    for (int waited = 0; waited < ms; waited += 100) {
        HWND w = FindWindowA(className, title.c_str());
        if (w != nullptr && IsWindowVisible(w)) return w;
        Sleep(100);
    }
    return nullptr;
}

std::string textOf(HWND w) {
    char buffer[4096] = {};
    GetWindowTextA(w, buffer, sizeof buffer);
    return buffer;
}

BOOL CALLBACK printWindow(HWND w, LPARAM) {
    char cls[256] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (IsWindowVisible(w)) std::printf("  %s|%s\n", cls, textOf(w).c_str());
    return TRUE;
}

int links(int argc, char** argv) {
    int rc = 0;
    for (int i = 2; i < argc; ++i) {
        platform::ShellLink link;
        if (!platform::readShellLink(argv[i], link)) {
            std::printf("unreadable|%s\n", argv[i]);
            rc = 1;
            continue;
        }
        std::printf("%s|%s|%s\n", link.target.c_str(), link.arguments.c_str(),
                    link.description.c_str());
    }
    return rc;
}

int answer(int argc, char** argv) {
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string button = argv[i + 1];
        HWND box = waitWindow("#32770", argv[i], 30000);
        if (box == nullptr) {
            std::printf("no message box \"%s\"; visible windows:\n", argv[i]);
            EnumWindows(printWindow, 0);
            return 1;
        }
        Sleep(200);
        std::string text;
        for (char c : textOf(GetDlgItem(box, 65535))) text += c == '\n' ? '~' : c;
        std::printf("%s: %s\n", argv[i], text.c_str());
        std::fflush(stdout);
        int id = button == "yes" ? IDYES : button == "no" ? IDNO : IDOK;
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
        for (int waited = 0; waited < 10000 && IsWindow(box) && IsWindowVisible(box);
             waited += 100) {
            Sleep(100);
        }
    }
    return 0;
}

int window(const char* title) {
    HWND w = waitWindow(nullptr, title, 30000);
    if (w == nullptr) {
        std::printf("no window \"%s\"\n", title);
        return 1;
    }
    std::printf("window \"%s\"\n", title);
    PostMessageA(w, WM_CLOSE, 0, 0);
    return 0;
}

// The verb's command from the registry, "%1" replaced by the file, started and its window read.
int verb(const std::string& file) {
    char command[2048] = {};
    LONG size = sizeof command;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, "*\\shell\\QVNVerify\\command", command, &size) !=
        ERROR_SUCCESS) {
        std::printf("no verb command\n");
        return 1;
    }
    std::string line = command;
    const size_t at = line.find("%1");
    if (at == std::string::npos) {
        std::printf("no %%1 in %s\n", command);
        return 1;
    }
    line.replace(at, 2, file);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    if (!CreateProcessA(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        std::printf("cannot start %s\n", line.c_str());
        return 1;
    }
    HWND w = waitWindow("#32770", "Quorvane File Signer - Verify Signature", 30000);
    std::string result;
    for (int waited = 0; w != nullptr && waited < 30000; waited += 100) {
        result = textOf(GetDlgItem(w, IDC_CHECK_RESULT));
        if (!result.empty() && result.rfind("Checking", 0) != 0) break;
        Sleep(100);
    }
    if (w != nullptr) {
        std::printf("%s\n%s\n", textOf(GetDlgItem(w, IDC_CHECK_FILE)).c_str(), result.c_str());
        PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
    }
    WaitForSingleObject(pi.hProcess, 15000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return w != nullptr ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "links") return links(argc, argv);
    if (command == "answer") return answer(argc, argv);
    if (command == "window" && argc == 3) return window(argv[2]);
    if (command == "verb" && argc == 3) return verb(argv[2]);
    std::fprintf(stderr, "usage: setup_probe links|answer|window|verb ...\n");
    return 2;
}
