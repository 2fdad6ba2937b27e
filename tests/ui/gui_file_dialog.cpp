#include <string>

#include "tests/ui/gui_driver.h"

namespace gui {

namespace {

struct Search {
    int id;
    HWND found;
};

BOOL CALLBACK findById(HWND w, LPARAM l) {
    auto* s = reinterpret_cast<Search*>(l);
    if (GetDlgCtrlID(w) == s->id) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND findControl(HWND dialog, int id) {
    Search s{id, nullptr};
    EnumChildWindows(dialog, findById, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

bool chooseInFileDialog(const std::string& title, const std::string& path,
                        const std::string& shot) {
    HWND dialog = waitDialog(title);
    if (!dialog) return false;
    if (!shot.empty()) screenshot(dialog, shot);
    // The name box: the explorer style's combo box (cmb13), or the old style's edit (edt1).
    HWND name = findControl(dialog, 1148);
    if (!name) name = findControl(dialog, 1152);
    if (!check(name != nullptr, "name box of " + title)) return false;
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    press(dialog, IDOK);
    return check(waitGone(dialog), title + " closes with " + path);
}

}  // namespace gui
