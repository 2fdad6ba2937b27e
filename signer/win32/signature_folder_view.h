// The view of the signature folder dialog (SignatureFolderDialog).
#pragma once

#include "ui/win32/win32_ui.h"

void addSignatureFolderView(ui::win32::Win32Ui& ui);
