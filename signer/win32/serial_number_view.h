// The view of the serial-number dialog (SerialNumberDialog).
#pragma once

#include "ui/win32/win32_ui.h"

void addSerialNumberView(ui::win32::Win32Ui& ui);
