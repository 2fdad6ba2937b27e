// Text in the encoding that the program's narrow file functions use, and UTF-8.
#pragma once

#include <string>

namespace platform {

// The UTF-8 form of a name that the narrow file functions return (the ANSI code page on
// Windows; elsewhere names already are UTF-8). A name that cannot be converted comes back as is.
std::string utf8FromNative(const std::string& text);

}  // namespace platform
