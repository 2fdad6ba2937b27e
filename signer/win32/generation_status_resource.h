// Resource and control numbers of the generation status window.
#pragma once

#define IDD_GENERATION_STATUS 1733
#define IDC_GEN_EXPLANATION 17331
#define IDC_GEN_INSTRUCTION 17332
#define IDC_GEN_PROMPT 17333
#define IDC_GEN_PASSPHRASE 17334
#define IDC_GEN_STATUS 17335
#define IDC_GEN_PROGRESS 17336
