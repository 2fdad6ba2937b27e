// Page 2 of the installer: the two shortcut options.
#pragma once

#include "install/win32/wizard_page_view.h"

namespace install::win32 {

class OptionsPageView : public WizardPageView {
  public:
    explicit OptionsPageView(SetupPage& page);

  protected:
    void showPage() override;
    void takePage() override;
};

}  // namespace install::win32
