/*
 * Runs dialog templates for modal and modeless use. The creation call passes the object's pointer
 * to Windows, WM_INITDIALOG stores it in the window, and later messages find it there and go on to
 * the virtual handlers. The list of open dialogs, shared between objects, gains an entry at
 * WM_INITDIALOG and loses it at WM_NCDESTROY. An exception from a handler waits in one shared slot
 * until rethrowPending throws it outside the Windows callback.
 */
#include "ui/win32/dialog.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui::win32 {

namespace {
// Open dialogs, oldest first; all run on the one window thread.
std::vector<Dialog*>& openDialogs() {
    static std::vector<Dialog*> dialogs;
    return dialogs;
}

// The exception a handler threw, until it is thrown again outside the Windows frames.
std::exception_ptr& pendingException() {
    static std::exception_ptr pending;
    return pending;
}
}  // namespace

Dialog::Dialog(int templateId, HINSTANCE instance)
    : templateId_(templateId), instance_(instance ? instance : GetModuleHandleA(nullptr)) {}

// By now the derived part is gone, so messages sent by DestroyWindow reach only Dialog's own
// handlers.
Dialog::~Dialog() {
    auto& open = openDialogs();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    if (!modal_ && valid()) DestroyWindow(handle());
}

INT_PTR Dialog::runModal(HWND parent) {
    // Set before the window exists, because end and the catch block in procedure read it while
    // DialogBoxParamA is still running.
    modal_ = true;
    INT_PTR result = DialogBoxParamA(instance_, MAKEINTRESOURCEA(templateId_), parent, procedure,
                                     reinterpret_cast<LPARAM>(this));
    // Comes before the return, so a -1 caused by a handler's exception never reaches the caller as
    // a result.
    rethrowPending();
    return result;
}

bool Dialog::createModeless(HWND parent) {
    modal_ = false;
    HWND h = CreateDialogParamA(instance_, MAKEINTRESOURCEA(templateId_), parent, procedure,
                                reinterpret_cast<LPARAM>(this));
    if (h == nullptr) return false;
    ShowWindow(h, SW_SHOW);
    rethrowPending();
    return true;
}

// EndDialog only marks the dialog to close once the handler returns, while DestroyWindow works at
// once: WM_NCDESTROY has been dispatched before end returns. A modeless dialog drops the result.
void Dialog::end(INT_PTR result) {
    if (modal_) {
        EndDialog(handle(), result);
    } else {
        DestroyWindow(handle());
    }
}

void Dialog::rethrowPending() {
    // Empties the slot before throwing, so the same exception is not thrown twice.
    std::exception_ptr pending = std::exchange(pendingException(), nullptr);
    if (pending) std::rethrow_exception(pending);
}

HWND Dialog::front() {
    auto& open = openDialogs();
    return open.empty() ? nullptr : open.back()->handle();
}

HWND Dialog::modelessFront() {
    auto& open = openDialogs();
    // Newest first, passing over modal dialogs: with a modeless A opened before a modal B, front
    // gives B and this gives A.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (!(*it)->modal_) return (*it)->handle();
    }
    return nullptr;
}

bool Dialog::onCommand(int id, int code, HWND control) {
    (void)code;
    (void)control;
    if (id == IDOK) {
        onOk();
        return true;
    }
    if (id == IDCANCEL) {
        onCancel();
        return true;
    }
    return false;
}

bool Dialog::onMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) {
    (void)message;
    (void)w;
    (void)l;
    (void)result;
    return false;
}

void Dialog::focusItem(int id) const {
    // TRUE says that the first parameter is a control's handle and not a next or previous step.
    SendMessageA(handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(handle(), id)), TRUE);
}

void Dialog::setDefaultButton(int id) {
    // The button made default earlier gets its plain style back, or two buttons would be drawn as
    // the default.
    if (defaultId_ != 0 && defaultId_ != id) {
        SendMessageA(GetDlgItem(handle(), defaultId_), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    SendMessageA(handle(), DM_SETDEFID, static_cast<WPARAM>(id), 0);
    SendMessageA(GetDlgItem(handle(), id), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    defaultId_ = id;
}

void Dialog::setIcon(HICON icon) const {
    SendMessageA(handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

INT_PTR CALLBACK Dialog::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    try {
        return dispatch(window, message, w, l);
    } catch (...) {
        // The first exception wins; the dialog closes so that whoever waits on it sees it.
        if (!pendingException()) pendingException() = std::current_exception();
        auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
        if (self != nullptr && self->modal_) {
            EndDialog(window, -1);
        } else {
            DestroyWindow(window);
        }
        return message == WM_INITDIALOG ? FALSE : TRUE;
    }
}

INT_PTR Dialog::dispatch(HWND window, UINT message, WPARAM w, LPARAM l) {
    Dialog* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<Dialog*>(l);
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        self->attach(window);
        // Listed before onInit runs, so a message box opened from there already finds this dialog
        // through front.
        openDialogs().push_back(self);
        return self->onInit() ? TRUE : FALSE;
    }
    self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no object is stored yet.
    if (self == nullptr) return FALSE;
    if (message == WM_COMMAND) {
        return self->onCommand(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l)) ? TRUE : FALSE;
    }
    INT_PTR result = 0;
    bool handled = self->onMessage(message, w, l, result);
    // The last message a window gets: the object is let go only after onMessage has seen it.
    if (message == WM_NCDESTROY) {
        auto& open = openDialogs();
        open.erase(std::remove(open.begin(), open.end(), self), open.end());
        SetWindowLongPtrA(window, DWLP_USER, 0);
        self->attach(nullptr);
    }
    if (!handled) return FALSE;
    // For ordinary messages the return value says only whether the message was handled; the
    // message's own result travels in DWLP_MSGRESULT.
    SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace ui::win32
