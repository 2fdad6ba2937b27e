// Template and control numbers of the notarization preview.
#pragma once

#define IDD_NOTARIZATION_PREVIEW 165
#define IDC_PREVIEW_ISSUED_BY 1000
#define IDC_PREVIEW_SERIAL 1001
#define IDC_PREVIEW_DATE 1003
#define IDC_PREVIEW_ISSUER 1004
#define IDC_PREVIEW_STATEMENT 1006
#define IDC_PREVIEW_VALIDITY 1128
