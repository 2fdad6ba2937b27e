// Template and control numbers of the unnotarized-information window.
#pragma once

#define IDD_UNNOTARIZED 700
#define IDC_UNNOTA_NAME 7001
#define IDC_UNNOTA_INFO 7002
