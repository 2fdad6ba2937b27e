/*
 * Shows the self-extractor's options in a modal dialog. The controls are filled from the model at
 * the start and read back on OK. A click on the start box goes through the model at once, because
 * the model decides what the program field holds and whether it is enabled.
 */
#include "packaging/win32/self_extractor_options_view.h"

#include "packaging/win32/packaging_help.h"
#include "packaging/win32/self_extractor_options_resource.h"
#include "ui/win32/dialog.h"

namespace {

using ui::win32::withCarriageReturns;
using ui::win32::withoutCarriageReturns;

class SelfExtractorOptionsView : public ui::win32::Dialog {
  public:
    SelfExtractorOptionsView(SelfExtractorOptions& model, ui::win32::Win32Ui& ui)
        : Dialog(IDD_SFX_OPTIONS), model_(model), ui_(ui) {}

  private:
    bool onInit() override {
        item(IDC_SFXO_WELCOME).send(EM_LIMITTEXT, kOptionFieldLimit);
        // A multi-line edit control breaks lines at "\r\n", while the model keeps "\n" alone; onOk
        // takes the carriage returns out again.
        setItemText(IDC_SFXO_WELCOME, withCarriageReturns(model_.welcome));
        setItemText(IDC_SFXO_FOLDER, model_.folder);
        checkItem(IDC_SFXO_OVERWRITE, model_.overwrite);
        checkItem(IDC_SFXO_START, model_.startProgram);
        renderProgram();
        focusItem(IDC_SFXO_WELCOME);
        // False is the Win32 answer of a dialog that has set the focus itself; true would let the
        // system choose the control.
        return false;
    }
    void renderProgram() {
        setItemText(IDC_SFXO_PROGRAM, model_.program);
        enableItem(IDC_SFXO_PROGRAM, model_.programEnabled());
    }
    bool onCommand(int id, int code, HWND control) override {
        switch (id) {
            case IDC_SFXO_START:
                // The typed name is stored before the redraw, or renderProgram would put the
                // model's older text over it. When the box goes off, setStartProgram then empties
                // it.
                model_.program = itemText(IDC_SFXO_PROGRAM);
                model_.setStartProgram(itemChecked(IDC_SFXO_START));
                renderProgram();
                return true;
            case IDC_SFXO_HELP: ui_.showHelp(kHelpSelfExtractorOptions); return true;
            default: return Dialog::onCommand(id, code, control);
        }
    }
    // F1 reaches a dialog as WM_HELP. Returning true marks the message as handled, with result as
    // its answer; other messages are left to the base class.
    bool onMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        (void)w;
        (void)l;
        if (message != WM_HELP) return false;
        ui_.showHelp(kHelpSelfExtractorOptions);
        result = TRUE;
        return true;
    }
    void onOk() override {
        model_.setWelcome(withoutCarriageReturns(itemText(IDC_SFXO_WELCOME)));
        model_.folder = itemText(IDC_SFXO_FOLDER);
        model_.overwrite = itemChecked(IDC_SFXO_OVERWRITE);
        model_.startProgram = itemChecked(IDC_SFXO_START);
        model_.program = model_.startProgram ? itemText(IDC_SFXO_PROGRAM) : "";
        end(IDOK);
    }

    // Both are references, so the model and the Ui must outlive the view; runModal returns before
    // either can go.
    SelfExtractorOptions& model_;
    ui::win32::Win32Ui& ui_;
};

}  // namespace

bool runSelfExtractorOptionsView(SelfExtractorOptions& model, ui::win32::Win32Ui& ui, HWND owner) {
    SelfExtractorOptionsView view(model, ui);
    return view.runModal(owner) == IDOK;
}
