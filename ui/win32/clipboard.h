// Text on the clipboard, as other programs paste it.
#pragma once

#include <windows.h>

#include <string>

namespace ui::win32 {

// Replaces the clipboard's contents with the UTF-8 text, line feeds as CR LF; false when the
// clipboard cannot be opened or the text cannot be stored.
bool putTextOnClipboard(HWND owner, const std::string& text);

// The clipboard's text as UTF-8 with CR LF, or "" when it holds none.
std::string clipboardText(HWND owner);

}  // namespace ui::win32
