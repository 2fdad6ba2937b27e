/*
 * Passes mouse moves over the dialog to the entropy model and shows its sample count on a progress
 * bar. The model decides which moves count as samples, and the dialog ends with IDOK once
 * mouseMoved reports that it has enough.
 */
#include "signer/win32/entropy_view.h"

#include <windowsx.h>

#include "signer/entropy_dialog.h"
#include "signer/help_topics.h"
#include "signer/win32/entropy_resource.h"
#include "signer/win32/view.h"
#include "ui/win32/progress_bar.h"

namespace {

class EntropyView : public signer_views::View<EntropyDialog> {
  public:
    EntropyView(EntropyDialog& model, ui::win32::Win32Ui& ui) : View(IDD_ENTROPY, model, ui) {
        helpTopic_ = kHelpEntropy;
    }

  private:
    bool onInit() override {
        ui::win32::ProgressBar bar(GetDlgItem(handle(), IDC_ENTROPY_PROGRESS));
        bar.setRange(0, EntropyDialog::kSamples);
        bar.setPosition(0);
        return true;
    }
    bool onViewMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        (void)w;
        if (message != WM_MOUSEMOVE) return false;
        // The texts do not take the mouse, so every move over the dialog arrives here.
        int before = model_.samples;
        // These macros keep the sign of the coordinates, which LOWORD and HIWORD would lose.
        bool full = model_.mouseMoved(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        // A move that leaves the sample count unchanged does not touch the bar.
        if (model_.samples != before) {
            ui::win32::ProgressBar bar(GetDlgItem(handle(), IDC_ENTROPY_PROGRESS));
            bar.setRange(0, EntropyDialog::kSamples);
            bar.setPosition(model_.samples);
        }
        // Ending comes last, so the bar has already been given the final count.
        if (full) end(IDOK);
        result = 0;
        return true;
    }
};

}  // namespace

void addEntropyView(ui::win32::Win32Ui& ui) {
    signer_views::addView<EntropyDialog, EntropyView>(ui);
}
