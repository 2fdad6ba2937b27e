#include "platform/browser.h"

namespace platform {

// The native build shows no windows and opens no documents.
bool openAddress(const std::string&) { return false; }

}  // namespace platform
