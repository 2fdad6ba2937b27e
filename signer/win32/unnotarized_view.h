// The view of the unnotarized-information window (UnnotarizedInformation).
#pragma once

#include "ui/win32/win32_ui.h"

void addUnnotarizedView(ui::win32::Win32Ui& ui);
