// Page 1 of the installer: the install folder.
#pragma once

#include "install/win32/wizard_page_view.h"

namespace install::win32 {

class FolderPageView : public WizardPageView {
  public:
    explicit FolderPageView(SetupPage& page);

  protected:
    void showPage() override;
    void takePage() override;
};

}  // namespace install::win32
