/*
 * Finds dialogs by title, reads and works their controls through window messages, and records the
 * outcome of each check. Waiting is done by polling, so a caller gets either a window or, after
 * the time limit, a recorded failure and nullptr. Checks, notes and pictures share one result
 * file, one failure count and one picture number, kept in globals without a lock. A driver calls
 * startResults first and endResults last; without the first call nothing is written, but failures
 * are still counted.
 */
#include "tests/ui/window_driving.h"

#include <cstdio>
#include <vector>

#include "tests/ui/window_pictures.h"

namespace gui {

namespace {

FILE* g_result = nullptr;
int g_failures = 0;
std::string g_shots;
int g_shotNumber = 0;

}  // namespace

bool startResults(const std::string& shots, const std::string& resultFile) {
    g_shots = shots;
    g_result = std::fopen(resultFile.c_str(), "w");
    if (!g_result) return false;
    // The result is ignored because the call also fails when the folder is already there. Only the
    // last level of the path is created.
    CreateDirectoryA(g_shots.c_str(), nullptr);
    return true;
}

int endResults() {
    // The closing line must be written before the file is closed, as note does nothing without
    // one.
    note(g_failures == 0 ? "RESULT PASS" : "RESULT FAIL " + std::to_string(g_failures));
    if (g_result) std::fclose(g_result);
    g_result = nullptr;
    return g_failures == 0 ? 0 : 1;
}

void note(const std::string& line) {
    if (!g_result) return;
    std::fprintf(g_result, "%s\n", line.c_str());
    // Flushed line by line, so the results so far survive if the driver is killed or hangs.
    std::fflush(g_result);
}

bool check(bool ok, const std::string& what) {
    note(std::string(ok ? "ok   " : "FAIL ") + what);
    if (!ok) ++g_failures;
    return ok;
}

std::string shown(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Dropping \r makes texts from edit controls and plain texts look alike: "a\r\nb" is shown
        // as a\nb on one line.
        if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

bool checkEqual(const std::string& got, const std::string& want, const std::string& what) {
    return check(got == want, what + ": [" + shown(got) + "]" +
                                  (got == want ? "" : " wanted [" + shown(want) + "]"));
}

bool checkStarts(const std::string& got, const std::string& prefix, const std::string& what) {
    // Searching backwards from position 0 can match only at the very start, so the rest of a long
    // text is not scanned.
    return check(got.rfind(prefix, 0) == 0, what + ": [" + shown(got.substr(0, 120)) + "]");
}

bool checkContains(const std::string& got, const std::string& part, const std::string& what) {
    return check(got.find(part) != std::string::npos,
                 what + ": [" + shown(got.substr(0, 200)) + "]");
}

HWND findDialog(const std::string& title) {
    // #32770 is the system's window class for dialogs, message boxes included.
    HWND w = FindWindowA("#32770", title.c_str());
    return w != nullptr && IsWindowVisible(w) ? w : nullptr;
}

void pause(int ms) { Sleep(static_cast<DWORD>(ms)); }

HWND waitDialog(const std::string& title, int ms) {
    // Only the sleeps are counted, so the real wait can run somewhat longer than ms.
    for (int waited = 0; waited < ms; waited += 100) {
        if (HWND w = findDialog(title)) {
            pause(300);  // let it finish painting
            return w;
        }
        Sleep(100);
    }
    check(false, "window appears: " + title);
    return nullptr;
}

bool waitGone(HWND w, int ms) {
    for (int waited = 0; waited < ms; waited += 100) {
        // A hidden window counts as gone, even if it has not been destroyed.
        if (!IsWindow(w) || !IsWindowVisible(w)) return true;
        Sleep(100);
    }
    return false;
}

bool waitEnabled(HWND dialog, std::initializer_list<int> ids, int ms) {
    // The controls are looked at before the time is, so even ms = 0 gives one look. An empty list
    // is true at once.
    for (int waited = 0;; waited += 100) {
        bool all = true;
        for (int id : ids) all = all && enabled(dialog, id);
        if (all) return true;
        if (waited >= ms) return false;
        Sleep(100);
    }
}

std::string windowText(HWND w) {
    DWORD_PTR length = 0;
    // The timeout keeps a hung window from blocking the driver; length then stays 0 and the result
    // is empty or nearly so. WM_GETTEXT is used because GetWindowText cannot read a control of
    // another process.
    SendMessageTimeoutA(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    // Zero-filled with room to spare, so the text is terminated even when no answer comes.
    std::vector<char> buffer(length + 2, '\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutA(w, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                        SMTO_ABORTIFHUNG, 5000, &got);
    return std::string(buffer.data());
}

std::string itemText(HWND dialog, int id) { return windowText(GetDlgItem(dialog, id)); }

namespace {

struct ChildSearch {
    int id;
    HWND found;
};

BOOL CALLBACK matchChild(HWND w, LPARAM l) {
    auto* s = reinterpret_cast<ChildSearch*>(l);
    if (GetDlgCtrlID(w) != s->id) return TRUE;
    s->found = w;
    // FALSE stops the enumeration, so the first control with the identifier wins.
    return FALSE;
}

}  // namespace

HWND findChild(HWND parent, int id) {
    ChildSearch search{id, nullptr};
    // EnumChildWindows goes down through all levels, unlike GetDlgItem.
    EnumChildWindows(parent, matchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void setItemText(HWND dialog, int id, const std::string& text) {
    SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

void press(HWND dialog, int id) {
    // Carries the same identifier, code and control handle as the notification of a real click.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    pause();
}

HWND focusOf(HWND dialog) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // The focus belongs to the dialog's thread, not to the caller's. If the query fails, the
    // zeroed structure yields nullptr.
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    return info.hwndFocus;
}

bool isDefault(HWND dialog, int id) {
    return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

namespace {

std::string nextPicturePath(const std::string& name) {
    char number[8];
    // The seventh picture gets "07-", so names sort in the order taken. The number is used up even
    // if no picture is kept.
    std::snprintf(number, sizeof number, "%02d-", ++g_shotNumber);
    return g_shots + "\\" + number + name + ".bmp";
}

}  // namespace

void screenshot(HWND w, const std::string& name) {
    if (!w) return;
    std::string path = nextPicturePath(name);
    check(saveWindowPicture(w, path), "picture " + path);
}

bool pictureIfStillShown(HWND w, const std::string& name) {
    return saveWindowPicture(w, nextPicturePath(name));
}

void answerBoxStarting(const std::string& title, const std::string& textStart, int button,
                       const std::string& shot, int waitMs) {
    HWND box = waitDialog(title, waitMs);
    // The missing box was already recorded as a failure by waitDialog.
    if (!box) return;
    std::string text = itemText(box, kMessageText);
    check(text.rfind(textStart, 0) == 0, "message \"" + title + "\": [" + shown(text) + "]");
    if (!shot.empty()) screenshot(box, shot);
    // Pressed even when the text was wrong, so that the driven program can go on to its next step.
    press(box, button);
    waitGone(box);
}

}  // namespace gui
