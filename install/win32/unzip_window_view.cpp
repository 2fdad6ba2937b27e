/*
 * Shows unpacking progress in a modeless dialog driven by its caller: open creates it, the setters
 * update it, and close or the destructor takes it down. The dialog pointer is null before open,
 * after close and when creation failed; the setters then do nothing, so unpacking can go on
 * without a window.
 */
#include "install/win32/unzip_window_view.h"

#include <commctrl.h>

#include "install/win32/unzip_window_resource.h"
#include "ui/win32/dialog.h"

namespace install::win32 {

class UnzipWindowView::Window : public ui::win32::Dialog {
  public:
    Window() : Dialog(IDD_UNZIP) {}
    using Dialog::item;
    using Dialog::setItemText;

  protected:
    // No cancel: closing the window does not stop the unpacking.
    void onCancel() override {}
    // Enter in a dialog arrives as OK and must not close the window either.
    void onOk() override {}
};

UnzipWindowView::UnzipWindowView() = default;
UnzipWindowView::~UnzipWindowView() { close(); }

void UnzipWindowView::open(const std::string& title, const std::string& firstLine) {
    window_ = std::make_unique<Window>();
    if (!window_->createModeless(nullptr)) {
        window_.reset();
        return;
    }
    window_->setText(title);
    window_->setItemText(IDC_UNZIP_PAYLOAD, firstLine);
    window_->setItemText(IDC_UNZIP_MEMBER, "");
    ShowWindow(window_->handle(), SW_SHOW);
    UpdateWindow(window_->handle());
}

void UnzipWindowView::close() {
    if (window_) window_->end(0);
    window_.reset();
}

void UnzipWindowView::setRange(int low, int high) {
    // This message takes 32-bit limits, so totals above 65,535 fit.
    if (window_) window_->item(IDC_UNZIP_BAR).send(PBM_SETRANGE32, low, high);
}

void UnzipWindowView::setPosition(int position) {
    if (window_) window_->item(IDC_UNZIP_BAR).send(PBM_SETPOS, position);
}

void UnzipWindowView::setText(const std::string& text) {
    if (!window_) return;
    window_->setItemText(IDC_UNZIP_MEMBER, text);
    // Paints at once instead of waiting for the message queue, which may not be served during
    // unpacking.
    UpdateWindow(window_->handle());
}

}  // namespace install::win32
