#include "signer/win32/validity_view.h"

#include "signer/help_topics.h"
#include "signer/validity_dialog.h"
#include "signer/win32/validity_resource.h"
#include "ui/win32/dialog.h"

namespace {

class ValidityView : public ui::win32::Dialog {
  public:
    ValidityView(ValidityDialog& model, ui::win32::Win32Ui& ui)
        : Dialog(IDD_VALIDITY), model_(model), ui_(ui) {}

  private:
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
        focusItem(boxId(model_.focusBox));
    }
    bool onMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        (void)w;
        (void)l;
        if (message != WM_HELP) return false;
        ui_.showHelp(kHelpValidityPeriod);
        result = TRUE;
        return true;
    }

    ValidityDialog& model_;
    ui::win32::Win32Ui& ui_;
};

}  // namespace

void registerValidityView(ui::win32::Win32Ui& ui) {
    ui.registerView(ValidityDialog::kKind,
                    [](ui::DialogModel& model, ui::win32::Win32Ui& u, HWND owner) {
                        ValidityView view(static_cast<ValidityDialog&>(model), u);
                        return view.runModal(owner) == IDOK;
                    });
}
