// Template and control numbers of the pass-phrase dialog.
#pragma once

#define IDD_PASSPHRASE 500
#define IDC_PASS_PROMPT 5001
#define IDC_PASS_EDIT 5002
