/*
 * Turns text in the system's ANSI code page into UTF-8 by way of UTF-16, returning the input
 * unchanged when a size query fails.
 */
#include <windows.h>

#include <vector>

#include "platform/text_encoding.h"

namespace platform {

std::string utf8FromNative(const std::string& text) {
    if (text.empty() || GetACP() == CP_UTF8) return text;
    int n = static_cast<int>(text.size());
    // Without a buffer the call only returns the length needed; "é" in code page 1252 is one byte,
    // one wide character, then two UTF-8 bytes.
    int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), n, nullptr, 0);
    if (wide <= 0) return text;
    std::vector<wchar_t> w(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_ACP, 0, text.data(), n, w.data(), wide);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return text;
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), bytes, nullptr, nullptr);
    return out;
}

}  // namespace platform
