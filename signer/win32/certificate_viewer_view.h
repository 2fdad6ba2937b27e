// The view of the notary certificate viewer (CertificateViewer).
#pragma once

#include "ui/win32/win32_ui.h"

void addCertificateViewerView(ui::win32::Win32Ui& ui);
