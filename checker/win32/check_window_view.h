// The view of the verifier window.
#pragma once

#include "ui/win32/win32_ui.h"

void addCheckWindowView(ui::win32::Win32Ui& ui);
