// Page 1: the install folder field, offered with the default folder each time the page opens.
#include "install/win32/folder_page_view.h"

#include "install/win32/folder_page_resource.h"

namespace install::win32 {

FolderPageView::FolderPageView(SetupPage& page) : WizardPageView(IDD_SETUP_FOLDER, page) {}

void FolderPageView::showPage() {
    item(IDC_FOLDER_EDIT).send(EM_LIMITTEXT, kMaxInstallFolder);
    setItemText(IDC_FOLDER_EDIT, page_.folderField);
}

void FolderPageView::takePage() { page_.folderField = itemText(IDC_FOLDER_EDIT); }

}  // namespace install::win32
