// Template and control numbers of the signature selection dialog.
#pragma once

#define IDD_SELECT 400
#define IDC_SELECT_LIST 4001
#define IDC_SELECT_TEXT 4002
