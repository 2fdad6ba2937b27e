/*
 * Shows the self-installer's options in a modal dialog and leaves the rules between its check
 * boxes to the model. Each click on a box hands its state to a model setter, and render then draws
 * all the boxes and the program name from the model, so a box the user did not click can change
 * too. The title and the setup program stay in their controls until OK.
 */
#include "packaging/win32/self_installer_options_view.h"

#include "packaging/win32/packaging_help.h"
#include "packaging/win32/self_installer_options_resource.h"
#include "ui/win32/dialog.h"

namespace {

class SelfInstallerOptionsView : public ui::win32::Dialog {
  public:
    SelfInstallerOptionsView(SelfInstallerOptions& model, ui::win32::Win32Ui& ui)
        : Dialog(IDD_SFI_OPTIONS), model_(model), ui_(ui) {}

  private:
    bool onInit() override {
        // The same limit as in the model's setters, so that they do not cut what the user could
        // type.
        for (int id : {IDC_SFIO_TITLE, IDC_SFIO_SETUP, IDC_SFIO_PROGRAM})
            item(id).send(EM_LIMITTEXT, kOptionFieldLimit);
        setItemText(IDC_SFIO_TITLE, model_.titleText);
        setItemText(IDC_SFIO_SETUP, model_.setupProgram);
        render();
        // True leaves the initial focus to the system, as no control was given it here.
        return true;
    }
    // The check boxes and the program name from the model, enabled as its rules say.
    void render() {
        checkItem(IDC_SFIO_DELETE, model_.deleteFiles);
        checkItem(IDC_SFIO_WAIT_SETUP, model_.waitForSetup);
        checkItem(IDC_SFIO_WAIT_PROGRAM, model_.waitForProgram);
        enableItem(IDC_SFIO_WAIT_SETUP, model_.conditionsEnabled());
        enableItem(IDC_SFIO_WAIT_PROGRAM, model_.conditionsEnabled());
        // Written only when it differs, since setting an edit control's text moves its caret back
        // to the start.
        if (itemText(IDC_SFIO_PROGRAM) != model_.waitProgram)
            setItemText(IDC_SFIO_PROGRAM, model_.waitProgram);
        enableItem(IDC_SFIO_PROGRAM, model_.waitProgramEnabled());
    }
    bool onCommand(int id, int code, HWND control) override {
        switch (id) {
            case IDC_SFIO_DELETE:
            case IDC_SFIO_WAIT_SETUP:
            case IDC_SFIO_WAIT_PROGRAM: {
                // The typed name goes in before the setter runs: setDeleteFiles may replace it,
                // and render would otherwise restore an older name over what was typed.
                model_.setWaitProgram(itemText(IDC_SFIO_PROGRAM));
                bool on = itemChecked(id);
                if (id == IDC_SFIO_DELETE) model_.setDeleteFiles(on);
                else if (id == IDC_SFIO_WAIT_SETUP) model_.setWaitForSetup(on);
                else model_.setWaitForProgram(on);
                render();
                return true;
            }
            case IDC_SFIO_HELP: ui_.showHelp(kHelpSelfInstallerOptions); return true;
            default: return Dialog::onCommand(id, code, control);
        }
    }
    bool onMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        (void)w;
        (void)l;
        if (message != WM_HELP) return false;
        ui_.showHelp(kHelpSelfInstallerOptions);
        result = TRUE;
        return true;
    }
    // accept comes after the setters because it trims the names they have just stored. Ending with
    // IDOK is what makes runSelfInstallerOptionsView return true.
    void onOk() override {
        model_.setTitleText(itemText(IDC_SFIO_TITLE));
        model_.setSetupProgram(itemText(IDC_SFIO_SETUP));
        model_.setWaitProgram(itemText(IDC_SFIO_PROGRAM));
        model_.accept();
        end(IDOK);
    }

    SelfInstallerOptions& model_;
    ui::win32::Win32Ui& ui_;
};

}  // namespace

bool runSelfInstallerOptionsView(SelfInstallerOptions& model, ui::win32::Win32Ui& ui, HWND owner) {
    SelfInstallerOptionsView view(model, ui);
    return view.runModal(owner) == IDOK;
}
