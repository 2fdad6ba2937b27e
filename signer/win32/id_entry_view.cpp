/*
 * Shows an IdEntryDialog and carries the user's edits back to it. When the model calls changed,
 * render copies its texts, choices and enabled states into the controls. In the other direction
 * readFields copies the edit fields into the model, and has to run before each model call that
 * acts on them. Both directions walk the table kFields, so a field is shown and read through the
 * same pair.
 */
#include "signer/win32/id_entry_view.h"

#include "idserver/id_entry_dialog.h"
#include "signer/win32/id_entry_resource.h"
#include "signer/win32/view.h"

namespace {

using signer_views::View;
using ui::win32::withCarriageReturns;

struct FieldControl {
    std::string IdEntryFields::*field;
    int id;
};
// A text field needs a row here to be shown, read back and disabled with the others.
const FieldControl kFields[] = {
    {&IdEntryFields::ownerName, IDC_ENTRY_OWNER},
    {&IdEntryFields::address, IDC_ENTRY_ADDRESS},
    {&IdEntryFields::phone, IDC_ENTRY_PHONE},
    {&IdEntryFields::fax, IDC_ENTRY_FAX},
    {&IdEntryFields::email, IDC_ENTRY_EMAIL},
    {&IdEntryFields::webPage, IDC_ENTRY_WEB},
    {&IdEntryFields::signedFiles, IDC_ENTRY_URLLIST},
    {&IdEntryFields::contactName, IDC_ENTRY_CNAME},
    {&IdEntryFields::contactEmail, IDC_ENTRY_CEMAIL},
    {&IdEntryFields::contactPhone, IDC_ENTRY_CPHONE},
    {&IdEntryFields::contactFax, IDC_ENTRY_CFAX},
    {&IdEntryFields::contactAddress, IDC_ENTRY_CADDRESS},
    {&IdEntryFields::comments, IDC_ENTRY_COMMENTS},
};
// The order has to match the values of IdAction, because an index here is cast to that type and
// compared with it: a click on IDC_ENTRY_CONFIRM, index 1, chooses the action with value 1. The
// loops over these buttons in render and onCommand count to 3, so they change along with the list.
const int kActionButtons[] = {IDC_ENTRY_ADD, IDC_ENTRY_CONFIRM, IDC_ENTRY_REVOKE};

class IdEntryView : public View<IdEntryDialog> {
  public:
    IdEntryView(IdEntryDialog& m, ui::win32::Win32Ui& ui) : View(IDD_ID_ENTRY, m, ui) {}
    // The callback holds this view's address, so it is taken off the model before the view goes.
    ~IdEntryView() override { model_.changed = nullptr; }

  private:
    bool onInit() override {
        model_.changed = [this] { render(); };
        render();
        focusItem(IDC_ENTRY_OWNER);
        return false;
    }
    void render() {
        setText(model_.title);
        ui::win32::ComboBox list = comboBox(IDC_ENTRY_SIGNATURES);
        list.clear();
        for (const std::string& e : model_.entries) list.add(e);
        list.select(model_.selected);
        setItemText(IDC_ENTRY_SELECTION, withCarriageReturns(model_.selectionText));
        for (const FieldControl& f : kFields) {
            std::string text = withCarriageReturns(model_.fields.*f.field);
            // Written only when different, since setting the text of an edit control puts the
            // caret back at its start.
            if (itemText(f.id) != text) setItemText(f.id, text);
        }
        for (int i = 0; i < 3; ++i)
            checkItem(kActionButtons[i], static_cast<int>(model_.action) == i);
        setItemText(IDC_ENTRY_CONF1, model_.confirmation1);
        setItemText(IDC_ENTRY_CONF2, model_.confirmation2);
        setItemText(IDC_ENTRY_STATUS, model_.statusText);
        const bool on = model_.controlsEnabled;
        for (const FieldControl& f : kFields) enableItem(f.id, on);
        for (int id : kActionButtons) enableItem(id, on);
        enableItem(IDC_ENTRY_SIGNATURES, on);
        enableItem(IDOK, on);
        enableItem(IDCANCEL, on);
        enableItem(IDC_ENTRY_CONF1, model_.confirmationEnabled);
        enableItem(IDC_ENTRY_CONF2, model_.confirmationEnabled);
    }
    // The texts of the edit fields, as typed (multi-line fields keep their CR LF).
    void readFields() {
        for (const FieldControl& f : kFields) model_.fields.*f.field = itemText(f.id);
        model_.confirmation1 = itemText(IDC_ENTRY_CONF1);
        model_.confirmation2 = itemText(IDC_ENTRY_CONF2);
    }
    bool onCommand(int id, int code, HWND control) override {
        for (int i = 0; i < 3; ++i) {
            if (id == kActionButtons[i] && code == BN_CLICKED) {
                // The edits go into the model first, because a render that follows writes the
                // model's texts over the fields and would lose what was typed.
                readFields();
                model_.chooseAction(static_cast<IdAction>(i));
                return true;
            }
        }
        if (id == IDC_ENTRY_SIGNATURES && code == CBN_SELCHANGE) {
            readFields();
            model_.select(comboBox(IDC_ENTRY_SIGNATURES).selected());
            // With no entry left after the selection there is nothing more to edit, so the dialog
            // ends as cancelled.
            if (model_.entries.empty()) end(IDCANCEL);
            return true;
        }
        return Dialog::onCommand(id, code, control);
    }
    void onOk() override {
        if (!model_.controlsEnabled) return;
        readFields();
        model_.submitIdEntry();
        // Until the model says it is finished the dialog stays open, with the fields as they are
        // for another try.
        if (model_.finished) end(IDOK);
    }
    void onCancel() override {
        if (model_.controlsEnabled) end(IDCANCEL);  // no way out while a submission runs
    }
};

}  // namespace

void addIdEntryView(ui::win32::Win32Ui& ui) {
    signer_views::addView<IdEntryDialog, IdEntryView>(ui);
}
