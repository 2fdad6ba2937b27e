// The view of the notarization preview.
#pragma once

#include "ui/win32/win32_ui.h"

void addNotarizationPreviewView(ui::win32::Win32Ui& ui);
