/*
 * Returns names unchanged, as they already are UTF-8 here.
 */
#include "platform/text_encoding.h"

namespace platform {

std::string utf8FromNative(const std::string& text) { return text; }

}  // namespace platform
