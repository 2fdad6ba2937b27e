// What the three wizard pages share: the picture, Back (off on the first page), Next or Finish,
// and Cancel, each setting the page's action before the page closes.
#pragma once

#include <windows.h>

#include "install/setup_wizard.h"
#include "ui/win32/dialog.h"

namespace install::win32 {

class WizardPageView : public ui::win32::Dialog {
  public:
    WizardPageView(int templateId, SetupPage& page) : Dialog(templateId), page_(page) {}

  protected:
    bool onInit() override;
    bool onCommand(int id, int code, HWND control) override;
    void onOk() override;
    void onCancel() override;
    // Puts the model into the page's controls, and takes the controls back before it closes.
    virtual void showPage() {}
    virtual void takePage() {}

    SetupPage& page_;

  private:
    HBITMAP picture_ = nullptr;
};

}  // namespace install::win32
