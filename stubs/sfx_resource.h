// Control numbers of the self-extractor's dialog.
#pragma once

#define IDD_SFX 100
#define IDC_SFX_WELCOME 1001
#define IDC_SFX_FOLDER 1002
#define IDC_SFX_OVERWRITE 1003
#define IDC_SFX_START 1004
#define IDC_SFX_PROGRAM 1005
#define IDC_SFX_SIGNER 1006
#define IDC_SFX_PROGRESS 1007
#define IDC_SFX_STATUS 1008
