// The view of the generation status window (modeless).
#pragma once

#include "ui/win32/win32_ui.h"

void addGenerationStatusView(ui::win32::Win32Ui& ui);
