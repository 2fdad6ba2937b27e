/*
 * Registers a function for each wizard page under its model's kind, so the Ui can show a page from
 * the model alone. It returns true only for IDOK; Back and Cancel both give false and are told
 * apart by the page's action.
 */
#include "install/win32/setup_views.h"

#include "install/win32/folder_page_view.h"
#include "install/win32/options_page_view.h"
#include "install/win32/summary_page_view.h"

namespace install::win32 {

namespace {

template <typename View>
void registerPage(ui::win32::Win32Ui& ui, const char* kind) {
    ui.registerView(kind, [](ui::DialogModel& model, ui::win32::Win32Ui&, HWND owner) {
        // The cast is unchecked: each kind registered here must belong to a SetupPage model.
        View view(static_cast<SetupPage&>(model));
        return view.runModal(owner) == IDOK;
    });
}

}  // namespace

void registerSetupViews(ui::win32::Win32Ui& ui) {
    registerPage<FolderPageView>(ui, kSetupPage1Kind);
    registerPage<OptionsPageView>(ui, kSetupPage2Kind);
    registerPage<SummaryPageView>(ui, kSetupPage3Kind);
}

}  // namespace install::win32
