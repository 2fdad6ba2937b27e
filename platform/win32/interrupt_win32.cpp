#include <windows.h>

#include <atomic>

#include "platform/interrupt.h"

namespace platform {

namespace {

std::atomic<bool> requested{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
    requested.store(true);
    // A closed console ends the process when the handler returns: give the workers the time
    // Windows allows to remove what they were writing.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        Sleep(4000);
    }
    return TRUE;
}

}  // namespace

void catchInterrupts() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

bool interruptRequested() { return requested.load(); }

}  // namespace platform
