// The view of the self-extractor's options dialog.
#pragma once

#include "packaging/self_extractor_options.h"
#include "ui/win32/win32_ui.h"

// Shows the dialog modally over owner; true on OK, with the model holding what was typed.
bool runSelfExtractorOptionsView(SelfExtractorOptions& model, ui::win32::Win32Ui& ui, HWND owner);
