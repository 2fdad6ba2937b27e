#include "signer/win32/notarization_preview_view.h"

#include "signer/notarization_preview.h"
#include "signer/win32/notarization_preview_resource.h"
#include "ui/win32/dialog.h"

namespace {

using ui::win32::withCarriageReturns;

class NotarizationPreviewView : public ui::win32::Dialog {
  public:
    explicit NotarizationPreviewView(NotarizationPreviewDialog& model)
        : Dialog(IDD_NOTARIZATION_PREVIEW), model_(model) {}

  private:
    bool onInit() override {
        setText(model_.title);
        setItemText(IDC_PREVIEW_ISSUED_BY, model_.issuedBy);
        setItemText(IDC_PREVIEW_SERIAL, model_.serialNumber);
        setItemText(IDC_PREVIEW_DATE, model_.issueDate);
        setItemText(IDC_PREVIEW_ISSUER, model_.issuer);
        setItemText(IDC_PREVIEW_VALIDITY, model_.validity);
        setItemText(IDC_PREVIEW_STATEMENT, withCarriageReturns(model_.statement));
        setDefaultButton(IDOK);
        focusItem(IDOK);
        return false;
    }
    NotarizationPreviewDialog& model_;
};

}  // namespace

void registerNotarizationPreviewView(ui::win32::Win32Ui& ui) {
    ui.registerView(NotarizationPreviewDialog::kKind,
                    [](ui::DialogModel& model, ui::win32::Win32Ui&, HWND owner) {
                        NotarizationPreviewView view(static_cast<NotarizationPreviewDialog&>(model));
                        return view.runModal(owner) == IDOK;
                    });
}
