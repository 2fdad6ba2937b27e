// The verifier window's own messages: posted, never sent, so that no one waits.
#pragma once

#include "ui/win32/message_pump.h"

// wParam a CheckNotice, lParam its value.
inline constexpr UINT kCheckNoticeMessage = ui::win32::kFirstProgramMessage + 0x40;
// To the window from itself: files were dropped on it.
inline constexpr UINT kCheckDropMessage = ui::win32::kFirstProgramMessage + 0x41;
