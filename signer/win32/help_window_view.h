// The view of the help window (HelpWindow).
#pragma once

#include "ui/win32/win32_ui.h"

void addHelpWindowView(ui::win32::Win32Ui& ui);
