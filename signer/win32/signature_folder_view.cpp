/*
 * Edits the folder path of a SignatureFolderDialog, either typed or chosen by browsing. The
 * field's text is copied into the model before browse and before accept, so both start from what
 * the user sees.
 */
#include "signer/win32/signature_folder_view.h"

#include "signer/signature_folder_dialogs.h"
#include "signer/help_topics.h"
#include "signer/win32/signature_folder_resource.h"
#include "signer/win32/view.h"

namespace {

using signer_views::View;

class SignatureFolderView : public View<SignatureFolderDialog> {
  public:
    SignatureFolderView(SignatureFolderDialog& m, ui::win32::Win32Ui& ui)
        : View(IDD_SIGFOLDER, m, ui) {
        helpTopic_ = kHelpSignatureFolder;
    }

  private:
    bool onInit() override {
        edit(IDC_FOLDER_EDIT).setText(model_.folderText);
        return true;
    }
    bool onCommand(int id, int code, HWND control) override {
        if (id == IDC_FOLDER_BROWSE) {
            model_.folderText = edit(IDC_FOLDER_EDIT).text();
            model_.browse();
            // If browse left folderText alone, this puts the typed path back unchanged.
            edit(IDC_FOLDER_EDIT).setText(model_.folderText);
            return true;
        }
        return Dialog::onCommand(id, code, control);
    }
    void onOk() override {
        model_.folderText = edit(IDC_FOLDER_EDIT).text();
        // When accept returns false the dialog stays open for another try.
        if (model_.accept()) end(IDOK);
    }
};

}  // namespace

void addSignatureFolderView(ui::win32::Win32Ui& ui) {
    signer_views::addView<SignatureFolderDialog, SignatureFolderView>(ui);
}
