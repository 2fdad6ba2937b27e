// The view of the steps window (StepsWindow).
#pragma once

#include "ui/win32/win32_ui.h"

void addStepsView(ui::win32::Win32Ui& ui);
