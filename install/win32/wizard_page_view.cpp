/*
 * Handles what the wizard pages have in common, from filling the controls to leaving. Back and
 * Next first store the controls in the model, then set the action and end the dialog. Back ends
 * with IDCANCEL just as Cancel does, so the caller has to read the action to tell them apart.
 */
#include "install/win32/wizard_page_view.h"

#include "install/win32/setup_resource.h"
#include "install/win32/wizard_layout.h"

namespace install::win32 {

bool WizardPageView::onInit() {
    // Zero width and height without LR_DEFAULTSIZE load the picture at its own size.
    picture_ = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr),
                                               MAKEINTRESOURCEA(IDB_SETUP_PICTURE), IMAGE_BITMAP, 0,
                                               0, LR_DEFAULTCOLOR));
    if (picture_ != nullptr) {
        item(IDC_WIZARD_PICTURE)
            .send(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_));
    }
    enableItem(IDC_WIZARD_BACK, page_.number() > 1);
    setDefaultButton(IDOK);
    showPage();
    if (page_.number() == 3) {
        // The last page has no field: without this the focus, and Enter, would go to Back.
        setItemText(IDOK, "&Finish");
        focusItem(IDOK);
        // False keeps the focus just set; true would let Windows choose the control.
        return false;
    }
    return true;
}

bool WizardPageView::onCommand(int id, int code, HWND control) {
    if (id == IDC_WIZARD_BACK && code == BN_CLICKED) {
        takePage();
        page_.action = PageAction::Back;
        end(IDCANCEL);
        return true;
    }
    return Dialog::onCommand(id, code, control);
}

void WizardPageView::onOk() {
    takePage();
    page_.action = PageAction::Next;
    end(IDOK);
}

// Skips takePage, so edits on a cancelled page do not reach the model.
void WizardPageView::onCancel() {
    page_.action = PageAction::Cancel;
    end(IDCANCEL);
}

}  // namespace install::win32
