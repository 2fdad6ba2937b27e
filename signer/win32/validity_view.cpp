/*
 * Carries the validity boxes between model and controls: to the controls on opening, back to the
 * model on OK. The model judges the entries, and OK closes the dialog only when it accepts them.
 */
#include "signer/win32/validity_view.h"

#include "signer/help_topics.h"
#include "signer/validity_dialog.h"
#include "signer/win32/validity_resource.h"
#include "signer/win32/view.h"

namespace {

class ValidityView : public signer_views::View<ValidityDialog> {
  public:
    ValidityView(ValidityDialog& model, ui::win32::Win32Ui& ui) : View(IDD_VALIDITY, model, ui) {
        helpTopic_ = kHelpValidityPeriod;
    }

  private:
    // Control numbers must follow the box order without gaps: box 0 is 17311, box 11 is 17322.
    static int boxId(int box) { return IDC_VALIDITY_FIRST_BOX + box; }

    bool onInit() override {
        for (int b = 0; b < ValidityDialog::kBoxCount; ++b)
            setItemText(boxId(b), model_.boxes[static_cast<size_t>(b)]);
        focusItem(IDOK);
        return false;
    }
    void onOk() override {
        for (int b = 0; b < ValidityDialog::kBoxCount; ++b)
            model_.boxes[static_cast<size_t>(b)] = itemText(boxId(b));
        if (model_.accept()) {
            end(IDOK);
            return;
        }
        // Refused entries keep the dialog open, with the focus on the box the model names.
        focusItem(boxId(model_.focusBox));
    }
};

}  // namespace

void addValidityView(ui::win32::Win32Ui& ui) {
    signer_views::addView<ValidityDialog, ValidityView>(ui);
}
