/*
 * Keeps a standard error handle the process was given, such as a redirection; otherwise attaches
 * the parent's console and reopens stderr on it.
 */
#include "install/win32/console_output.h"

#include <windows.h>

#include <cstdio>

namespace install::win32 {

void attachStandardError() {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err != nullptr && err != INVALID_HANDLE_VALUE) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace install::win32
