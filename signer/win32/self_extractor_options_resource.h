// Template and control numbers of the self-extractor's options dialog.
#pragma once

#define IDD_SFX_OPTIONS 1000
#define IDC_SFXO_WELCOME 10001
#define IDC_SFXO_FOLDER 10002
#define IDC_SFXO_OVERWRITE 10003
#define IDC_SFXO_START 10004
#define IDC_SFXO_PROGRAM 10005
#define IDC_SFXO_HELP 10006
