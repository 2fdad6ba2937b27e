// Template and control numbers of the self-installer's options dialog.
#pragma once

#define IDD_SFI_OPTIONS 1400
#define IDC_SFIO_TITLE 1401
#define IDC_SFIO_SETUP 1402
#define IDC_SFIO_DELETE 1403
#define IDC_SFIO_WAIT_SETUP 1404
#define IDC_SFIO_WAIT_PROGRAM 1405
#define IDC_SFIO_PROGRAM 1406
#define IDC_SFIO_HELP 1407
