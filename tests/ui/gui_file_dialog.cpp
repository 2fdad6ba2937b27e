/*
 * Picks one path in a file dialog and waits for it to close; a missing dialog gives false before
 * anything is typed.
 */
#include <string>

#include "tests/ui/gui_driver.h"

namespace gui {

bool chooseInFileDialog(const std::string& title, const std::string& path,
                        const std::string& shot) {
    HWND dialog = waitDialog(title);
    if (!dialog) return false;
    if (!shot.empty()) screenshot(dialog, shot);
    chooseFile(dialog, path);
    return check(waitGone(dialog), title + " closes with " + path);
}

}  // namespace gui
