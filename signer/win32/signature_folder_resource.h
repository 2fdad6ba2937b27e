// Template and control numbers of the signature folder dialog.
#pragma once

#define IDD_SIGFOLDER 300
#define IDC_FOLDER_EDIT 3001
#define IDC_FOLDER_BROWSE 3002
