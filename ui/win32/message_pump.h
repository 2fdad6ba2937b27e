// The window thread's message loop pieces: letting waiting messages through during long work, and
// posting to a window from another thread.
#pragma once

#include <windows.h>

namespace ui::win32 {

// The first message number that programs use for their own notices (WM_APP onward).
inline constexpr UINT kFirstProgramMessage = WM_APP + 0x100;

// Dispatches every message already waiting, routing dialog keys to the open modeless dialog.
// False when WM_QUIT was seen (it is posted again for the outer loop).
bool dispatchWaitingMessages();

// Runs the loop until WM_QUIT; returns its exit code.
int runMessageLoop();

// Safe from any thread: queues the message for the window's thread.
bool postToWindow(HWND window, UINT message, WPARAM w = 0, LPARAM l = 0);

}  // namespace ui::win32
