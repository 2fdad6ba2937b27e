// Resource and control numbers of the validity dialog.
#pragma once

#define IDD_VALIDITY 1100
// The twelve number boxes in the order of ValidityDialog::Box: From year ... To second.
#define IDC_VALIDITY_FIRST_BOX 11001
#define IDC_VALIDITY_LAST_BOX 11012
