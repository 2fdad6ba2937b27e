// The view of the signing window (SigningWindow).
#pragma once

#include "ui/win32/win32_ui.h"

void addSigningView(ui::win32::Win32Ui& ui);
