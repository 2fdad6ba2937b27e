// Resource and control numbers of the help window.
#pragma once

#define IDD_HELP_WINDOW 1200
#define IDC_HELP_TITLE 12001
#define IDC_HELP_TEXT 12002
