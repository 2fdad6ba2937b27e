// Typed wrappers of the standard controls: each method sends one message (or makes one call), so
// a view reads as what it does to the control, not as message numbers.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "ui/win32/window.h"

namespace ui::win32 {

// A single- or multi-line edit control.
class Edit : public Window {
  public:
    using Window::Window;
    int textLength() const { return GetWindowTextLengthA(handle()); }
    void setReadOnly(bool on) const { send(EM_SETREADONLY, on ? TRUE : FALSE); }
    void selectAll() const { send(EM_SETSEL, 0, -1); }
};

// A push button, check box or radio button.
class Button : public Window {
  public:
    using Window::Window;
    bool checked() const { return send(BM_GETCHECK) == BST_CHECKED; }
    void setChecked(bool on) const { send(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED); }
    void setStyle(LONG style) const { send(BM_SETSTYLE, static_cast<WPARAM>(style), TRUE); }
    void click() const { send(BM_CLICK); }
};

// A combo box (drop-down list); indexes count from 0, -1 is "no selection".
class ComboBox : public Window {
  public:
    using Window::Window;
    void clear() const { send(CB_RESETCONTENT); }
    int add(const std::string& text) const {
        return static_cast<int>(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    }
    int count() const { return static_cast<int>(send(CB_GETCOUNT)); }
    int selected() const { return static_cast<int>(send(CB_GETCURSEL)); }
    void select(int index) const { send(CB_SETCURSEL, static_cast<WPARAM>(index)); }
};

// A list box; indexes count from 0, -1 is "no selection".
class ListBox : public Window {
  public:
    using Window::Window;
    void clear() const { send(LB_RESETCONTENT); }
    int add(const std::string& text) const {
        return static_cast<int>(send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    }
    int count() const { return static_cast<int>(send(LB_GETCOUNT)); }
    int selected() const { return static_cast<int>(send(LB_GETCURSEL)); }
    void select(int index) const { send(LB_SETCURSEL, static_cast<WPARAM>(index)); }
};

// A common-controls progress bar (ui::win32::ProgressBar adapts it to ui::Progress).
class ProgressControl : public Window {
  public:
    using Window::Window;
    void setRange(int low, int high) const { send(PBM_SETRANGE32, low, high); }
    void setPosition(int position) const { send(PBM_SETPOS, static_cast<WPARAM>(position)); }
    int position() const { return static_cast<int>(send(PBM_GETPOS)); }
};

}  // namespace ui::win32
