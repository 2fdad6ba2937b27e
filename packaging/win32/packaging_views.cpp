/*
 * Ties the kind string of each options model to the function that runs its Win32 dialog and
 * returns true on OK.
 */
#include "packaging/win32/packaging_views.h"

#include "packaging/self_extractor_options.h"
#include "packaging/win32/self_extractor_options_view.h"
#include "packaging/win32/self_installer_options_view.h"

void registerPackagingViews(ui::win32::Win32Ui& ui) {
    ui.registerView(SelfExtractorOptions::kKind,
                    [](ui::DialogModel& model, ui::win32::Win32Ui& u, HWND owner) {
                        // The cast is unchecked: a model that returns this kind from dialogKind
                        // must be a SelfExtractorOptions. The same holds for the registration
                        // below.
                        return runSelfExtractorOptionsView(static_cast<SelfExtractorOptions&>(model),
                                                           u, owner);
                    });
    ui.registerView(SelfInstallerOptions::kKind,
                    [](ui::DialogModel& model, ui::win32::Win32Ui& u, HWND owner) {
                        return runSelfInstallerOptionsView(static_cast<SelfInstallerOptions&>(model),
                                                           u, owner);
                    });
}
