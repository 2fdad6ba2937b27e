/*
 * Converts text between UTF-8 and the clipboard's UTF-16, measuring first and converting second;
 * the writer completes its memory block before it opens the clipboard, so a failed conversion or
 * allocation leaves the old contents alone.
 */
#include "ui/win32/clipboard.h"

#include <cstring>

#include "ui/win32/window.h"

namespace ui::win32 {

bool putTextOnClipboard(HWND owner, const std::string& text) {
    // Stored as UTF-16: the system makes every other text format from it, in any code page.
    const std::string lines = withCarriageReturns(text);
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), nullptr, 0);
    // A length of zero is a failure only when there was text to convert; empty text goes on and
    // stores just the terminator.
    if (length < 0 || (length == 0 && !lines.empty())) return false;
    HGLOBAL memory =
        GlobalAlloc(GMEM_MOVEABLE, (static_cast<size_t>(length) + 1) * sizeof(wchar_t));
    if (memory == nullptr) return false;
    auto* wide = static_cast<wchar_t*>(GlobalLock(memory));
    if (wide == nullptr) {
        GlobalFree(memory);
        return false;
    }
    MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), wide, length);
    wide[length] = L'\0';
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool stored = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!stored) GlobalFree(memory);  // the clipboard owns it only once stored
    return stored;
}

std::string clipboardText(HWND owner) {
    if (!OpenClipboard(owner)) return "";
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
            // With -1 as the source length the count includes the terminating zero: "abc" gives n
            // = 4, and the last resize leaves 3. An empty text gives 1 and is skipped.
            if (n > 1) {
                text.resize(static_cast<size_t>(n));
                WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), n, nullptr, nullptr);
                text.resize(static_cast<size_t>(n - 1));
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace ui::win32
