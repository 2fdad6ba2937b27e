// Page 3 of the installer: the actions Finish carries out.
#pragma once

#include "install/win32/wizard_page_view.h"

namespace install::win32 {

class SummaryPageView : public WizardPageView {
  public:
    explicit SummaryPageView(SetupPage& page);

  protected:
    void showPage() override;
};

}  // namespace install::win32
