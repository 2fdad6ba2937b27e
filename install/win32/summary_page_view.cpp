// Page 3: the folder and the chosen options, one line each, without gaps.
#include "install/win32/summary_page_view.h"

#include "install/win32/summary_page_resource.h"

namespace install::win32 {

SummaryPageView::SummaryPageView(SetupPage& page) : WizardPageView(IDD_SETUP_SUMMARY, page) {}

void SummaryPageView::showPage() {
    setItemText(IDC_SUMMARY_FOLDER, page_.choices().installFolder);
    std::vector<std::string> lines = page_.optionLines();
    lines.resize(3);
    setItemText(IDC_SUMMARY_OPTION1, lines[0]);
    setItemText(IDC_SUMMARY_OPTION2, lines[1]);
    setItemText(IDC_SUMMARY_OPTION3, lines[2]);
}

}  // namespace install::win32
