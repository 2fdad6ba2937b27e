#include "platform/running_mark.h"

#include <windows.h>

namespace platform {

// A named mutex that is never locked: it exists exactly as long as some holder keeps it open.
RunningMark::RunningMark(const std::string& name)
    : handle_(CreateMutexA(nullptr, FALSE, name.c_str())) {}

RunningMark::~RunningMark() {
    if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

bool isRunningMarkHeld(const std::string& name) {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (mutex != nullptr) {
        CloseHandle(mutex);
        return true;
    }
    // A mark made by another user may refuse to open, but it is there all the same.
    return GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace platform
