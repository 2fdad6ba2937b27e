// Dialog units shared by every program's dialog templates (.rc files include this header), so
// margins and buttons line up from one window to the next.
#pragma once

// Space between a dialog's edge and its controls.
#define QVN_MARGIN 8
// The standard push button (OK, Cancel, Browse...).
#define QVN_BUTTON_WIDTH 56
#define QVN_BUTTON_HEIGHT 14
// Height of a one-line static text, and the pitch from one line of wrapped text to the next
// (a text that goes on in a second control starts one pitch below its last line).
#define QVN_TEXT_HEIGHT 9
#define QVN_LINE_PITCH 8
// Height of a one-line edit control.
#define QVN_EDIT_HEIGHT 12
