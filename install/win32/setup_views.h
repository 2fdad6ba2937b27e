// Hooks the wizard pages' views into the installer's Ui by the kinds of their models.
#pragma once

#include "ui/win32/win32_ui.h"

namespace install::win32 {

void registerSetupViews(ui::win32::Win32Ui& ui);

}  // namespace install::win32
