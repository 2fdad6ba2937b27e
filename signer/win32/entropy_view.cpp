#include "signer/win32/entropy_view.h"

#include <windowsx.h>

#include "signer/entropy_dialog.h"
#include "signer/help_topics.h"
#include "signer/win32/entropy_resource.h"
#include "ui/win32/dialog.h"
#include "ui/win32/progress_bar.h"

namespace {

class EntropyView : public ui::win32::Dialog {
  public:
    EntropyView(EntropyDialog& model, ui::win32::Win32Ui& ui)
        : Dialog(IDD_ENTROPY), model_(model), ui_(ui) {}

  private:
    bool onInit() override {
        ui::win32::ProgressBar bar(GetDlgItem(handle(), IDC_ENTROPY_PROGRESS));
        bar.setRange(0, EntropyDialog::kSamples);
        bar.setPosition(0);
        return true;
    }
    bool onMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        (void)w;
        if (message == WM_HELP) {
            ui_.showHelp(kHelpEntropy);
            result = TRUE;
            return true;
        }
        if (message != WM_MOUSEMOVE) return false;
        // The texts do not take the mouse, so every move over the dialog arrives here.
        int before = model_.samples;
        bool full = model_.mouseMoved(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        if (model_.samples != before) {
            ui::win32::ProgressBar bar(GetDlgItem(handle(), IDC_ENTROPY_PROGRESS));
            bar.setRange(0, EntropyDialog::kSamples);
            bar.setPosition(model_.samples);
        }
        if (full) end(IDOK);
        result = 0;
        return true;
    }

    EntropyDialog& model_;
    ui::win32::Win32Ui& ui_;
};

}  // namespace

void registerEntropyView(ui::win32::Win32Ui& ui) {
    ui.registerView(EntropyDialog::kKind,
                    [](ui::DialogModel& model, ui::win32::Win32Ui& u, HWND owner) {
                        EntropyView view(static_cast<EntropyDialog&>(model), u);
                        return view.runModal(owner) == IDOK;
                    });
}
