// Resource and control numbers of the generation status window.
#pragma once

#define IDD_GENERATION_STATUS 1300
#define IDC_GEN_EXPLANATION 13001
#define IDC_GEN_INSTRUCTION 13002
#define IDC_GEN_PROMPT 13003
#define IDC_GEN_PASSPHRASE 13004
#define IDC_GEN_STATUS 13005
#define IDC_GEN_PROGRESS 13006
