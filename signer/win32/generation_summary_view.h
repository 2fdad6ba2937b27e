// The view of the summary dialog of signature generation.
#pragma once

#include "ui/win32/win32_ui.h"

void addGenerationSummaryView(ui::win32::Win32Ui& ui);
