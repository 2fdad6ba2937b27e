// Resource and control numbers of the windowed signer's views (shared by the .rc and the code).
#pragma once

#define IDI_VANEMARK 1
#define IDB_FRAME_EDGE 2
#define IDB_FRAME_CORNER 3

#define IDS_ABOUT_ITEM 4

// Steps window
#define IDD_STEPS 100
#define IDC_GENERATE 1001
#define IDC_SIGFOLDER 1002
#define IDC_SUBMIT 1003
#define IDC_STEP3 1004
#define IDC_ADDNOTARY 1005
#define IDC_INSTRUCTIONS 1006
#define IDC_ABOUT 1007
#define IDC_STEPS_HELP 1008
#define IDC_STEPS_EXIT 1009

// Signing window
#define IDD_SIGNING 200
#define IDC_SIGNATURE_TEXT 2001
#define IDC_USE_ANOTHER 2002
#define IDC_VIEW_CERTS 2003
#define IDC_UNNOTARIZED 2004
#define IDC_FOLDER_TEXT 2005
#define IDC_CHANGE 2006
#define IDC_SERIAL_TEXT 2007
#define IDC_SET_SERIAL 2008
#define IDC_FILES 2009
#define IDC_BROWSE_ADD 2010
#define IDC_RECURSE 2011
#define IDC_ORDINARY_ZIP 2012
#define IDC_SIGNED_ZIP 2013
#define IDC_SELF_EXTRACTOR 2014
#define IDC_SELF_INSTALLER 2015
#define IDC_SIGN_OTHER 2016
#define IDC_SIGNING_HELP 2017
#define IDC_SIGNING_EXIT 2018
#define IDC_MESSAGES 2019
#define IDC_STATUS 2020

// Signature folder dialog
#define IDD_SIGFOLDER 300
#define IDC_FOLDER_EDIT 3001
#define IDC_FOLDER_BROWSE 3002

// Selection dialog
#define IDD_SELECT 400
#define IDC_SELECT_LIST 4001
#define IDC_SELECT_TEXT 4002

// Pass-phrase dialog
#define IDD_PASSPHRASE 500
#define IDC_PASS_PROMPT 5001
#define IDC_PASS_EDIT 5002

// Certificate viewer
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

// Unnotarized information
#define IDD_UNNOTARIZED 700
#define IDC_UNNOTA_NAME 7001
#define IDC_UNNOTA_INFO 7002

// Serial-number dialog
#define IDD_SERIAL 800
#define IDC_SERIAL_EDIT 8001

// About box
#define IDD_ABOUT 900
