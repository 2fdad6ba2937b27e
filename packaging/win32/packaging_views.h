// Registers the views of the packaging dialogs with the windowed signer's Ui.
#pragma once

#include "ui/win32/win32_ui.h"

void registerPackagingViews(ui::win32::Win32Ui& ui);
