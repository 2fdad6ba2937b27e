// A thin owner of a window handle: each method is one Win32 call under a plain name.
#pragma once

#include <windows.h>

#include <string>

namespace ui::win32 {

class Window {
  public:
    Window() = default;
    explicit Window(HWND handle) : handle_(handle) {}

    HWND handle() const { return handle_; }
    void attach(HWND handle) { handle_ = handle; }
    bool valid() const { return handle_ != nullptr && IsWindow(handle_) != FALSE; }

    std::string text() const;
    void setText(const std::string& text) const { SetWindowTextA(handle_, text.c_str()); }
    void enable(bool on) const { EnableWindow(handle_, on ? TRUE : FALSE); }
    bool enabled() const { return IsWindowEnabled(handle_) != FALSE; }
    void show(bool on) const { ShowWindow(handle_, on ? SW_SHOW : SW_HIDE); }
    void focus() const { SetFocus(handle_); }
    LRESULT send(UINT message, WPARAM w = 0, LPARAM l = 0) const {
        return SendMessageA(handle_, message, w, l);
    }
    bool post(UINT message, WPARAM w = 0, LPARAM l = 0) const {
        return PostMessageA(handle_, message, w, l) != FALSE;
    }

  private:
    HWND handle_ = nullptr;
};

// Texts with line feeds as edit controls want them: every "\n" preceded by "\r".
std::string withCarriageReturns(const std::string& text);
// The reverse, for texts read back from edit controls.
std::string withoutCarriageReturns(const std::string& text);

}  // namespace ui::win32
