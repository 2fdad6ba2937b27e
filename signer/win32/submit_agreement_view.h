// The view of the submission agreement.
#pragma once

#include "ui/win32/win32_ui.h"

void addSubmitAgreementView(ui::win32::Win32Ui& ui);
