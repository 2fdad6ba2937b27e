/*
 * Copies the name and the other information from the model into the dialog once, when it opens;
 * nothing is written back.
 */
#include "signer/win32/unnotarized_view.h"

#include "signer/help_topics.h"
#include "signer/viewers.h"
#include "signer/win32/unnotarized_resource.h"
#include "signer/win32/view.h"

namespace {

using signer_views::View;

class UnnotarizedView : public View<UnnotarizedInformation> {
  public:
    UnnotarizedView(UnnotarizedInformation& m, ui::win32::Win32Ui& ui)
        : View(IDD_UNNOTARIZED, m, ui) {
        helpTopic_ = kHelpUnnotarizedInformation;
    }

  private:
    bool onInit() override {
        setItemText(IDC_UNNOTA_NAME, model_.name);
        setItemText(IDC_UNNOTA_INFO, ui::win32::withCarriageReturns(model_.otherInformation));
        // No focus is set here, so true leaves the choice to the dialog manager.
        return true;
    }
};

}  // namespace

void addUnnotarizedView(ui::win32::Win32Ui& ui) {
    signer_views::addView<UnnotarizedInformation, UnnotarizedView>(ui);
}
