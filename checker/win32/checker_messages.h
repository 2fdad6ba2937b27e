// The verifier window's own message: posted by the worker, never sent, so neither thread waits.
#pragma once

#include "ui/win32/message_pump.h"

// wParam a CheckNotice, lParam its value.
inline constexpr UINT kCheckNoticeMessage = ui::win32::kFirstProgramMessage + 0x40;
