// A common-controls progress bar (and an optional text control beside it) as a ui::Progress.
#pragma once

#include <windows.h>

#include "ui/ui.h"
#include "ui/win32/controls.h"

namespace ui::win32 {

class ProgressBar : public Progress {
  public:
    ProgressBar(HWND bar, HWND text = nullptr) : bar_(bar), text_(text) {}
    void setRange(int low, int high) override;
    void setPosition(int position) override;
    void setText(const std::string& text) override;

  private:
    ProgressControl bar_;
    Window text_;
};

// Registers the common controls (progress bars) once for the process.
void initCommonControls();

}  // namespace ui::win32
