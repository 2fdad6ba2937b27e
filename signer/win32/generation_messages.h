// The window messages of signature generation: posted, never sent, so neither thread waits.
#pragma once

#include "ui/win32/message_pump.h"

// To the status window, from the worker: wParam is a GenerationNotice.
inline constexpr UINT kGenerationNoticeMessage = ui::win32::kFirstProgramMessage + 0x30;
// To the steps window, from the status window: store-new-signature.
inline constexpr UINT kStoreNewSignatureMessage = ui::win32::kFirstProgramMessage + 0x31;
