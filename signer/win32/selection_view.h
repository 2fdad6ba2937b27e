// The view of the signature selection dialog (SignatureSelectionDialog).
#pragma once

#include "ui/win32/win32_ui.h"

void addSelectionView(ui::win32::Win32Ui& ui);
