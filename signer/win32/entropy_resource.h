// Resource and control numbers of the entropy dialog.
#pragma once

#define IDD_ENTROPY 1735
#define IDC_ENTROPY_PROGRESS 17351
#define IDC_ENTROPY_AREA 17352
