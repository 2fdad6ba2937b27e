/*
 * Asks for a text and lets the SerialNumberDialog decide whether it will do. onOk stores what was
 * typed and calls accept; the dialog ends only if that returns true.
 */
#include "signer/win32/serial_number_view.h"

#include "signer/help_topics.h"
#include "signer/viewers.h"
#include "signer/win32/serial_number_resource.h"
#include "signer/win32/view.h"

namespace {

using signer_views::View;

class SerialNumberView : public View<SerialNumberDialog> {
  public:
    SerialNumberView(SerialNumberDialog& m, ui::win32::Win32Ui& ui) : View(IDD_SERIAL, m, ui) {
        helpTopic_ = kHelpSerialNumber;
    }

  private:
    bool onInit() override {
        edit(IDC_SERIAL_EDIT).setText(model_.text);
        focusItem(IDC_SERIAL_EDIT);
        return false;
    }
    void onOk() override {
        model_.text = edit(IDC_SERIAL_EDIT).text();
        if (model_.accept()) {
            end(IDOK);
            return;
        }
        // A refused text stays in the field, and the focus goes back there from the OK button for
        // a correction.
        focusItem(IDC_SERIAL_EDIT);
    }
};

}  // namespace

void addSerialNumberView(ui::win32::Win32Ui& ui) {
    signer_views::addView<SerialNumberDialog, SerialNumberView>(ui);
}
