#include "platform/browser.h"

#include <windows.h>

#include <shellapi.h>
#include <shlwapi.h>

namespace platform {

bool openAddress(const std::string& address) {
    // The HTML browser itself gets the whole address: opening a file address through the file's
    // association would drop the section after '#'.
    char browser[MAX_PATH];
    DWORD length = sizeof browser;
    if (AssocQueryStringA(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, ".html", "open", browser,
                          &length) == S_OK) {
        std::string quoted = "\"" + address + "\"";
        HINSTANCE started =
            ShellExecuteA(nullptr, "open", browser, quoted.c_str(), nullptr, SW_SHOWNORMAL);
        if (reinterpret_cast<INT_PTR>(started) > 32) return true;
    }
    HINSTANCE started =
        ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(started) > 32;
}

}  // namespace platform
