// Page 2: the folder chosen, the two shortcut options and the verb.
#include "install/win32/options_page_view.h"

#include "install/win32/options_page_resource.h"

namespace install::win32 {

OptionsPageView::OptionsPageView(SetupPage& page) : WizardPageView(IDD_SETUP_OPTIONS, page) {}

// The ticks come from the same fields that takePage fills, so they survive leaving the page and
// coming back.
void OptionsPageView::showPage() {
    setItemText(IDC_OPTIONS_FOLDER, page_.choices().installFolder);
    checkItem(IDC_OPTIONS_DESKTOP, page_.desktopBox);
    checkItem(IDC_OPTIONS_START_MENU, page_.startMenuBox);
    checkItem(IDC_OPTIONS_VERIFY_VERB, page_.verifyVerbBox);
}

// Runs on Back as well as Next, but not on Cancel. The folder is only displayed here, so it is not
// taken back.
void OptionsPageView::takePage() {
    page_.desktopBox = itemChecked(IDC_OPTIONS_DESKTOP);
    page_.startMenuBox = itemChecked(IDC_OPTIONS_START_MENU);
    page_.verifyVerbBox = itemChecked(IDC_OPTIONS_VERIFY_VERB);
}

}  // namespace install::win32
