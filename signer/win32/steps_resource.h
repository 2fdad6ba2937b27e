// Template and control numbers of the steps window.
#pragma once

#define IDD_STEPS 100
#define IDC_GENERATE 1001
#define IDC_SIGFOLDER 1002
#define IDC_SUBMIT 1003
#define IDC_STEP3 1004
#define IDC_ADDNOTARY 1005
#define IDC_INSTRUCTIONS 1006
#define IDC_ABOUT 1007
#define IDC_STEPS_HELP 1008
#define IDC_STEPS_EXIT 1009
