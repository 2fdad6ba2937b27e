// Resource and control numbers of the validity dialog.
#pragma once

#define IDD_VALIDITY 1731
// The twelve number boxes in the order of ValidityDialog::Box: From year ... To second, numbered
// on from the template, past the usual nine.
#define IDC_VALIDITY_FIRST_BOX 17311
#define IDC_VALIDITY_LAST_BOX 17322
