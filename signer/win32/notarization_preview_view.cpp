/*
 * Shows the texts of a NotarizationPreviewDialog, copied into the controls once when the dialog
 * opens. Nothing is written back to the model, and the buttons are left to the base class.
 */
#include "signer/win32/notarization_preview_view.h"

#include "signer/notarization_preview.h"
#include "signer/win32/notarization_preview_resource.h"
#include "signer/win32/view.h"

namespace {

using signer_views::View;
using ui::win32::withCarriageReturns;

class NotarizationPreviewView : public View<NotarizationPreviewDialog> {
  public:
    NotarizationPreviewView(NotarizationPreviewDialog& m, ui::win32::Win32Ui& ui)
        : View(IDD_NOTARIZATION_PREVIEW, m, ui) {}

  private:
    bool onInit() override {
        setText(model_.title);
        setItemText(IDC_PREVIEW_ISSUED_BY, model_.issuedBy);
        setItemText(IDC_PREVIEW_SERIAL, model_.serialNumber);
        setItemText(IDC_PREVIEW_DATE, model_.issueDate);
        setItemText(IDC_PREVIEW_ISSUER, model_.issuer);
        setItemText(IDC_PREVIEW_VALIDITY, model_.validity);
        // The statement can run over several lines, and a Windows edit control breaks lines at CR
        // LF, not at a bare line feed.
        setItemText(IDC_PREVIEW_STATEMENT, withCarriageReturns(model_.statement));
        setDefaultButton(IDOK);
        focusItem(IDOK);
        return false;
    }
};

}  // namespace

void addNotarizationPreviewView(ui::win32::Win32Ui& ui) {
    signer_views::addView<NotarizationPreviewDialog, NotarizationPreviewView>(ui);
}
