#include "platform/system_info.h"

#include <windows.h>

namespace platform {

std::string userName() {
    char buffer[500];
    DWORD size = sizeof buffer;
    if (!GetUserNameA(buffer, &size) || size == 0) return "";
    return std::string(buffer);
}

std::string tempFolder() {
    char buffer[MAX_PATH + 1];
    DWORD n = GetTempPathA(MAX_PATH, buffer);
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
    return (n == 0 || n >= MAX_PATH) ? std::string() : std::string(buffer, n);
}

void sleepMilliseconds(unsigned milliseconds) { Sleep(milliseconds); }

unsigned usableProcessors() {
    DWORD_PTR process = 0, system = 0;
    unsigned n = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        for (; process; process &= process - 1) ++n;
    }
    if (n == 0) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        n = info.dwNumberOfProcessors;
    }
    return n ? n : 1u;
}

}  // namespace platform
