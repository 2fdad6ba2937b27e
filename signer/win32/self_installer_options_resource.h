// Template and control numbers of the self-installer's options dialog.
#pragma once

#define IDD_SFI_OPTIONS 1100
#define IDC_SFIO_TITLE 11001
#define IDC_SFIO_SETUP 11002
#define IDC_SFIO_DELETE 11003
#define IDC_SFIO_WAIT_SETUP 11004
#define IDC_SFIO_WAIT_PROGRAM 11005
#define IDC_SFIO_PROGRAM 11006
#define IDC_SFIO_HELP 11007
