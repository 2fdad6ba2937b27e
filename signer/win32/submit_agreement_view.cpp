#include "signer/win32/submit_agreement_view.h"

#include <vector>

#include "crypto/wipe.h"
#include "idserver/submit_agreement.h"
#include "signer/win32/submit_agreement_resource.h"
#include "ui/win32/dialog.h"

namespace {

using ui::win32::withCarriageReturns;

class SubmitAgreementView : public ui::win32::Dialog {
  public:
    explicit SubmitAgreementView(SubmitAgreementDialog& model)
        : Dialog(IDD_SUBMIT_AGREEMENT), model_(model) {}

  private:
    bool onInit() override {
        setText(SubmitAgreementDialog::kTitle);
        setItemText(IDC_AGREEMENT_TEXT, withCarriageReturns(model_.text));
        focusItem(IDC_AGREEMENT_PASS);
        return false;
    }
    // Reads the typed text into model_.passPhrase (or drops it) and leaves the field empty.
    void takeTyped(bool keep) {
        HWND edit = GetDlgItem(handle(), IDC_AGREEMENT_PASS);
        int n = GetWindowTextLengthA(edit);
        std::vector<char> buffer(static_cast<size_t>(n) + 1, '\0');
        GetWindowTextA(edit, buffer.data(), n + 1);
        if (keep) model_.passPhrase.assign(buffer.data());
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
    SubmitAgreementDialog& model_;
};

}  // namespace

void registerSubmitAgreementView(ui::win32::Win32Ui& ui) {
    ui.registerView(SubmitAgreementDialog::kKind,
                    [](ui::DialogModel& model, ui::win32::Win32Ui&, HWND owner) {
                        SubmitAgreementView view(static_cast<SubmitAgreementDialog&>(model));
                        return view.runModal(owner) == IDOK;
                    });
}
