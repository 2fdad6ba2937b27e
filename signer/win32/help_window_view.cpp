#include "signer/win32/help_window_view.h"

#include "signer/help_window.h"
#include "signer/win32/help_window_resource.h"
#include "signer/win32/view.h"

namespace {

class HelpWindowView : public signer_views::View<HelpWindow> {
  public:
    HelpWindowView(HelpWindow& m, ui::win32::Win32Ui& ui) : View(IDD_HELP_WINDOW, m, ui) {}

  private:
    bool onInit() override {
        setItemText(IDC_HELP_TITLE, model_.sectionTitle);
        setItemText(IDC_HELP_TEXT, ui::win32::withCarriageReturns(model_.text));
        // On Close rather than in the text, which would come up all selected.
        focusItem(IDCANCEL);
        return false;
    }
};

}  // namespace

void addHelpWindowView(ui::win32::Win32Ui& ui) {
    signer_views::addView<HelpWindow, HelpWindowView>(ui);
}
