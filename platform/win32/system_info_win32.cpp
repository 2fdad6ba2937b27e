/*
 * Answers questions about the user, folders, program and processors through Win32 calls, with a
 * fallback value where a call fails.
 */
#include "platform/system_info.h"

#include <windows.h>

namespace platform {

std::string userName() {
    char buffer[500];
    DWORD size = sizeof buffer;
    if (!GetUserNameA(buffer, &size) || size == 0) return "";
    // The size from GetUserNameA counts the closing zero, so the text is taken up to that zero
    // instead.
    return std::string(buffer);
}

std::string tempFolder() {
    char buffer[MAX_PATH + 1];
    DWORD n = GetTempPathA(MAX_PATH, buffer);
    // A result above MAX_PATH is the size needed, not a length written, and so counts as failure.
    std::string folder = (n == 0 || n > MAX_PATH) ? std::string() : std::string(buffer, n);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

std::string windowsFolder() {
    char buffer[MAX_PATH + 1];
    UINT n = GetWindowsDirectoryA(buffer, MAX_PATH);
    std::string folder = (n == 0 || n > MAX_PATH) ? std::string() : std::string(buffer, n);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

std::string programPath() {
    char buffer[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    // A count of MAX_PATH means the path was cut, so it is dropped.
    return (n == 0 || n >= MAX_PATH) ? std::string() : std::string(buffer, n);
}

unsigned processorsAvailable() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned n = 0;
        // Each step clears the lowest set bit: 1011 becomes 1010, 1000, then 0, giving 3.
        for (; process != 0; process &= process - 1) ++n;
        return n;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

void sleepMilliseconds(unsigned milliseconds) { Sleep(milliseconds); }

}  // namespace platform
