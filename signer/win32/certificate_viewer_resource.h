// Template, control and picture numbers of the certificate viewer.
#pragma once

#define IDB_FRAME_EDGE 2
#define IDB_FRAME_CORNER 3

#define IDD_CERTVIEW 600
#define IDC_CERT_HELP 6001
#define IDC_CERT_PREVIOUS 6002
#define IDC_CERT_HEADING 6003
#define IDC_CERT_NEXT 6004
#define IDC_CERT_EXIT 6005
#define IDC_CERT_ISSUER 6006
#define IDC_CERT_SERIAL 6007
#define IDC_CERT_DATE 6008
#define IDC_CERT_VALIDITY 6009
#define IDC_CERT_STATEMENT 6010
#define IDC_CERT_NOTARY 6011
