// Template and control numbers of the submission agreement.
#pragma once

#define IDD_SUBMIT_AGREEMENT 171
#define IDC_AGREEMENT_TEXT 1042
#define IDC_AGREEMENT_PASS 1081
