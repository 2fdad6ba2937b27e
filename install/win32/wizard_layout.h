// Layout of the installer's wizard pages, shared by their templates: the picture on the left, the
// page's text beside it, and the button row at the bottom.
#pragma once

#include "product_version.h"

#define WIZARD_WIDTH 340
#define WIZARD_HEIGHT 232
#define WIZARD_TEXT_X 118
#define WIZARD_TEXT_WIDTH 214
#define WIZARD_BUTTON_Y 210
#define WIZARD_BUTTON_WIDTH 56
#define WIZARD_BUTTON_HEIGHT 14
#define WIZARD_BACK_X 150
#define WIZARD_NEXT_X 208
#define WIZARD_CANCEL_X 276

// Controls every page has.
#define IDC_WIZARD_PICTURE 100
#define IDC_WIZARD_BACK 101
#define IDC_WIZARD_RULE 102

#define WIZARD_TITLE "Quorvane File Signer " QVN_VERSION " - Setup "
#define WIZARD_STYLE DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU
