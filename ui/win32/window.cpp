/*
 * Reads a window's text and converts line ends between "\n" and the "\r\n" of edit controls.
 */
#include "ui/win32/window.h"

#include <vector>

namespace ui::win32 {

std::string Window::text() const {
    int length = GetWindowTextLengthA(handle_);
    if (length <= 0) return {};
    // One more than the length, since the limit given to GetWindowTextA includes the terminating
    // zero.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    int got = GetWindowTextA(handle_, buffer.data(), length + 1);
    return std::string(buffer.data(), static_cast<size_t>(got > 0 ? got : 0));
}

std::string withCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // A feed that already follows "\r" gets no second one, so converting twice changes
        // nothing.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

std::string withoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a "\r" directly before "\n" is dropped; a lone one stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace ui::win32
