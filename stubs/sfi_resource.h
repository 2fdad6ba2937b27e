// Control numbers of the self-installer's dialog.
#pragma once

#define IDD_SFI 100
#define IDC_SFI_SIGNER 1001
#define IDC_SFI_PROGRESS 1002
#define IDC_SFI_STATUS 1003
