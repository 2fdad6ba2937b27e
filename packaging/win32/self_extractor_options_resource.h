// Template and control numbers of the self-extractor's options dialog.
#pragma once

#define IDD_SFX_OPTIONS 1300
#define IDC_SFXO_WELCOME 1301
#define IDC_SFXO_FOLDER 1302
#define IDC_SFXO_OVERWRITE 1303
#define IDC_SFXO_START 1304
#define IDC_SFXO_PROGRAM 1305
#define IDC_SFXO_HELP 1306
