/*
 * Takes messages from the thread's queue, offers them first to an open modeless dialog, dispatches
 * what it leaves, and rethrows a handler's exception after the delivery that caused it.
 */
#include "ui/win32/message_pump.h"

#include "ui/win32/dialog.h"

namespace ui::win32 {

namespace {
void deliver(MSG& msg) {
    HWND modeless = Dialog::modelessFront();
    if (modeless != nullptr && IsDialogMessageA(modeless, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}
// What a modeless dialog's handler threw surfaces in the loop that delivered it.
void deliverAndRethrow(MSG& msg) {
    deliver(msg);
    Dialog::rethrowPending();
}
}  // namespace

bool dispatchWaitingMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PeekMessageA has already removed WM_QUIT; unless it were posted again with its exit
            // code, the outer loop would keep waiting.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        deliverAndRethrow(msg);
    }
    return true;
}

int runMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) deliverAndRethrow(msg);
    return static_cast<int>(msg.wParam);
}

bool postToWindow(HWND window, UINT message, WPARAM w, LPARAM l) {
    return PostMessageA(window, message, w, l) != FALSE;
}

}  // namespace ui::win32
