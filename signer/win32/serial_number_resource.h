// Template and control numbers of the serial-number dialog.
#pragma once

#define IDD_SERIAL 800
#define IDC_SERIAL_EDIT 8001
