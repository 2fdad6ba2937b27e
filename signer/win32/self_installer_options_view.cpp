/*
 * Edits a SelfInstallerOptions in a dialog. A click on a check box goes to the model at once, and
 * render then shows the boxes, the program name and the enabled states as the model now has them.
 * The title and the setup program depend on no box, so they are read only in onOk.
 */
#include "signer/win32/self_installer_options_view.h"

#include "packaging/self_extractor_options.h"
#include "signer/help_topics.h"
#include "signer/win32/self_installer_options_resource.h"
#include "signer/win32/view.h"

namespace {

using signer_views::View;

class SelfInstallerOptionsView : public View<SelfInstallerOptions> {
  public:
    SelfInstallerOptionsView(SelfInstallerOptions& m, ui::win32::Win32Ui& ui)
        : View(IDD_SFI_OPTIONS, m, ui) {
        helpTopic_ = kHelpSelfInstallerOptions;
    }

  private:
    bool onInit() override {
        const int limited[] = {IDC_SFIO_TITLE, IDC_SFIO_SETUP, IDC_SFIO_PROGRAM};
        // EM_LIMITTEXT bounds what the user can enter, not what setText puts into the field from
        // the model.
        for (int id : limited) edit(id).send(EM_LIMITTEXT, kOptionFieldLimit);
        edit(IDC_SFIO_TITLE).setText(model_.titleText);
        edit(IDC_SFIO_SETUP).setText(model_.setupProgram);
        render();
        return true;
    }
    // The check boxes and the program name from the model, enabled as its rules say.
    void render() {
        button(IDC_SFIO_DELETE).setChecked(model_.deleteFiles);
        button(IDC_SFIO_WAIT_SETUP).setChecked(model_.waitForSetup);
        button(IDC_SFIO_WAIT_PROGRAM).setChecked(model_.waitForProgram);
        button(IDC_SFIO_WAIT_SETUP).enable(model_.conditionsEnabled());
        button(IDC_SFIO_WAIT_PROGRAM).enable(model_.conditionsEnabled());
        // Left alone when the text is already the same, so that the caret does not jump to the
        // start of the field.
        if (edit(IDC_SFIO_PROGRAM).text() != model_.waitProgram)
            edit(IDC_SFIO_PROGRAM).setText(model_.waitProgram);
        edit(IDC_SFIO_PROGRAM).enable(model_.waitProgramEnabled());
    }
    bool onCommand(int id, int code, HWND control) override {
        switch (id) {
            case IDC_SFIO_DELETE:
            case IDC_SFIO_WAIT_SETUP:
            case IDC_SFIO_WAIT_PROGRAM: {
                // The name typed so far is stored before the setters run, because render compares
                // the field with the model and would put the older name back.
                model_.setWaitProgram(edit(IDC_SFIO_PROGRAM).text());
                bool on = button(id).checked();
                if (id == IDC_SFIO_DELETE)
                    model_.setDeleteFiles(on);
                else if (id == IDC_SFIO_WAIT_SETUP)
                    model_.setWaitForSetup(on);
                else
                    model_.setWaitForProgram(on);
                // Runs after the setter, since the enabled states are worked out by the model from
                // the new settings.
                render();
                return true;
            }
            case IDC_SFIO_HELP: ui_.showHelp(helpTopic_); return true;
            default: return View::onCommand(id, code, control);
        }
    }
    void onOk() override {
        // Only the text fields are read here; each click on a check box has already put its state
        // into the model.
        model_.setTitleText(edit(IDC_SFIO_TITLE).text());
        model_.setSetupProgram(edit(IDC_SFIO_SETUP).text());
        model_.setWaitProgram(edit(IDC_SFIO_PROGRAM).text());
        model_.accept();
        end(IDOK);
    }
};

}  // namespace

void addSelfInstallerOptionsView(ui::win32::Win32Ui& ui) {
    signer_views::addView<SelfInstallerOptions, SelfInstallerOptionsView>(ui);
}
