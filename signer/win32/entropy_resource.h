// Resource and control numbers of the entropy dialog.
#pragma once

#define IDD_ENTROPY 1200
#define IDC_ENTROPY_PROGRESS 12001
#define IDC_ENTROPY_AREA 12002
