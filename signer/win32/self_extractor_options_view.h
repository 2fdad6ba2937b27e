// The view of the self-extractor's options dialog (SelfExtractorOptions).
#pragma once

#include "ui/win32/win32_ui.h"

void addSelfExtractorOptionsView(ui::win32::Win32Ui& ui);
