// The view of the About box (AboutBox).
#pragma once

#include "ui/win32/win32_ui.h"

void addAboutView(ui::win32::Win32Ui& ui);
