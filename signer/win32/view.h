// What every view of the windowed signer shares: a dialog over one model with its help topic on
// F1, the program's icon, and the registration of a view under its model's kind.
#pragma once

#include "ui/win32/dialog.h"
#include "ui/win32/win32_ui.h"

namespace signer_views {

HICON programIcon();

// A dialog view over a model of type M.
template <class M>
class View : public ui::win32::Dialog {
  public:
    View(int templateId, M& model, ui::win32::Win32Ui& ui)
        : Dialog(templateId), model_(model), ui_(ui) {}

  protected:
    bool onMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        if (message == WM_HELP && helpTopic_ >= 0) {
            ui_.showHelp(helpTopic_);
            result = TRUE;
            return true;
        }
        return onViewMessage(message, w, l, result);
    }
    virtual bool onViewMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) {
        (void)message;
        (void)w;
        (void)l;
        (void)result;
        return false;
    }

    M& model_;
    ui::win32::Win32Ui& ui_;
    int helpTopic_ = -1;  // the topic F1 opens; -1: none
};

// Shows models of type M (found by M::kKind) modally in a view V; OK answers true.
template <class M, class V>
void addView(ui::win32::Win32Ui& ui) {
    ui.registerView(M::kKind, [](ui::DialogModel& model, ui::win32::Win32Ui& u, HWND owner) {
        V view(static_cast<M&>(model), u);
        return view.runModal(owner) == IDOK;
    });
}

}  // namespace signer_views
