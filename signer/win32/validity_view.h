// The view of the validity dialog.
#pragma once

#include "ui/win32/win32_ui.h"

void addValidityView(ui::win32::Win32Ui& ui);
