// The view of the ID entry dialog.
#pragma once

#include "ui/win32/win32_ui.h"

void registerIdEntryView(ui::win32::Win32Ui& ui);
