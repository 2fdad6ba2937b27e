/*
 * Shows the submission agreement and collects the pass phrase typed with it. OK and Cancel both
 * run the field through takeTyped first, then tell the model of the decision and end the dialog,
 * so neither way out skips emptying the field.
 */
#include "signer/win32/submit_agreement_view.h"

#include <vector>

#include "crypto/wipe.h"
#include "idserver/submit_agreement.h"
#include "signer/win32/submit_agreement_resource.h"
#include "signer/win32/view.h"

namespace {

using signer_views::View;
using ui::win32::withCarriageReturns;

class SubmitAgreementView : public View<SubmitAgreementDialog> {
  public:
    SubmitAgreementView(SubmitAgreementDialog& m, ui::win32::Win32Ui& ui)
        : View(IDD_SUBMIT_AGREEMENT, m, ui) {}

  private:
    bool onInit() override {
        setText(SubmitAgreementDialog::kTitle);
        setItemText(IDC_AGREEMENT_TEXT, withCarriageReturns(model_.text));
        focusItem(IDC_AGREEMENT_PASS);
        // False goes with the focus set by hand; true would let the dialog manager pick the
        // control.
        return false;
    }
    // Reads the typed text into model_.passPhrase (or drops it) and leaves the field empty.
    void takeTyped(bool keep) {
        ui::win32::Edit field = edit(IDC_AGREEMENT_PASS);
        int n = field.textLength();
        // One byte more for the terminating null: 8 typed characters need 9.
        std::vector<char> buffer(static_cast<size_t>(n) + 1, '\0');
        GetWindowTextA(field.handle(), buffer.data(), n + 1);
        if (keep) model_.passPhrase.assign(buffer.data());
        // Must follow the assign, which reads this buffer up to the first null.
        secureWipe(buffer.data(), buffer.size());
        setItemText(IDC_AGREEMENT_PASS, std::string(static_cast<size_t>(n), '*'));
        setItemText(IDC_AGREEMENT_PASS, "");
    }
    void onOk() override {
        takeTyped(true);
        model_.accept();
        end(IDOK);
    }
    void onCancel() override {
        takeTyped(false);
        model_.cancel();
        end(IDCANCEL);
    }
};

}  // namespace

void addSubmitAgreementView(ui::win32::Win32Ui& ui) {
    signer_views::addView<SubmitAgreementDialog, SubmitAgreementView>(ui);
}
