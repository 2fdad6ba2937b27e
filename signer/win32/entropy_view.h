// The view of the entropy dialog.
#pragma once

#include "ui/win32/win32_ui.h"

void addEntropyView(ui::win32::Win32Ui& ui);
