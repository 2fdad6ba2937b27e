// The view of the ID entry dialog.
#pragma once

#include "ui/win32/win32_ui.h"

void addIdEntryView(ui::win32::Win32Ui& ui);
