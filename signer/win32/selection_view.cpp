/*
 * Lets the user pick an entry of a SignatureSelectionDialog from a combo box. Each change of the
 * selection goes to the model first, and render then reloads the list and the text from the model,
 * so the window follows what the model holds.
 */
#include "signer/win32/selection_view.h"

#include "signer/signature_folder_dialogs.h"
#include "signer/help_topics.h"
#include "signer/win32/selection_resource.h"
#include "signer/win32/view.h"

namespace {

using signer_views::View;

class SelectionView : public View<SignatureSelectionDialog> {
  public:
    SelectionView(SignatureSelectionDialog& m, ui::win32::Win32Ui& ui) : View(IDD_SELECT, m, ui) {
        helpTopic_ = kHelpSelectSignature;
    }

  private:
    bool onInit() override {
        render();
        return true;
    }
    void render() {
        ui::win32::ComboBox list = comboBox(IDC_SELECT_LIST);
        // Emptied first, because render runs again after a selection and would otherwise add the
        // entries a second time.
        list.clear();
        for (const std::string& e : model_.entries) list.add(e);
        list.select(model_.selected);
        setItemText(IDC_SELECT_TEXT, model_.selectionText);
    }
    bool onCommand(int id, int code, HWND control) override {
        if (id == IDC_SELECT_LIST && code == CBN_SELCHANGE) {
            // When the model returns false for the selection, the dialog ends as cancelled without
            // another render.
            if (!model_.select(comboBox(IDC_SELECT_LIST).selected())) {
                end(IDCANCEL);
                return true;
            }
            render();
            return true;
        }
        return Dialog::onCommand(id, code, control);
    }
};

}  // namespace

void addSelectionView(ui::win32::Win32Ui& ui) {
    signer_views::addView<SignatureSelectionDialog, SelectionView>(ui);
}
