/*
 * Forwards progress to a bar control and an optional text control, and registers the window
 * classes.
 */
#include "ui/win32/progress_bar.h"

#include <commctrl.h>

namespace ui::win32 {

void ProgressBar::setRange(int low, int high) { bar_.setRange(low, high); }

void ProgressBar::setPosition(int position) { bar_.setPosition(position); }

void ProgressBar::setText(const std::string& text) {
    // Without a text control the text is simply dropped.
    if (text_.handle() != nullptr) text_.setText(text);
}

void initCommonControls() {
    INITCOMMONCONTROLSEX init{};
    init.dwSize = sizeof init;
    init.dwICC = ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&init);
}

}  // namespace ui::win32
