// The view of the self-installer's options dialog (SelfInstallerOptions).
#pragma once

#include "ui/win32/win32_ui.h"

void addSelfInstallerOptionsView(ui::win32::Win32Ui& ui);
