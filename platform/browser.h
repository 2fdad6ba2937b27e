// Handing a document address to the platform's browser.
#pragma once

#include <string>

namespace platform {

// Opens a document address (a file address may carry a "#section") in the browser the platform
// uses for HTML pages. False when none could be started; the native build has none to start.
bool openAddress(const std::string& address);

}  // namespace platform
