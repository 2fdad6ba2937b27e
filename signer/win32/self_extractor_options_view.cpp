/*
 * Edits a SelfExtractorOptions in a dialog. The welcome text, the folder and the overwrite box
 * reach the model only in onOk. The start box goes to the model at each click, because the model
 * decides from its state whether the program field is enabled.
 */
#include "signer/win32/self_extractor_options_view.h"

#include "packaging/self_extractor_options.h"
#include "signer/help_topics.h"
#include "signer/win32/self_extractor_options_resource.h"
#include "signer/win32/view.h"

namespace {

using signer_views::View;
using ui::win32::withCarriageReturns;
using ui::win32::withoutCarriageReturns;

class SelfExtractorOptionsView : public View<SelfExtractorOptions> {
  public:
    SelfExtractorOptionsView(SelfExtractorOptions& m, ui::win32::Win32Ui& ui)
        : View(IDD_SFX_OPTIONS, m, ui) {
        helpTopic_ = kHelpSelfExtractorOptions;
    }

  private:
    bool onInit() override {
        // Every field goes into the options block behind a length byte, as the installer's do.
        for (int id : {IDC_SFXO_WELCOME, IDC_SFXO_FOLDER, IDC_SFXO_PROGRAM})
            edit(id).send(EM_LIMITTEXT, kOptionFieldLimit);
        // The edit control needs CR LF between lines; onOk takes the carriage returns out again
        // before the text goes to the model.
        edit(IDC_SFXO_WELCOME).setText(withCarriageReturns(model_.welcome));
        edit(IDC_SFXO_FOLDER).setText(model_.folder);
        button(IDC_SFXO_OVERWRITE).setChecked(model_.overwrite);
        button(IDC_SFXO_START).setChecked(model_.startProgram);
        renderProgram();
        focusItem(IDC_SFXO_WELCOME);
        return false;
    }
    void renderProgram() {
        edit(IDC_SFXO_PROGRAM).setText(model_.program);
        edit(IDC_SFXO_PROGRAM).enable(model_.programEnabled());
    }
    bool onCommand(int id, int code, HWND control) override {
        switch (id) {
            case IDC_SFXO_START:
                // The typed name is stored first, because renderProgram writes the model's name
                // back into the field and would otherwise replace it with an older one.
                model_.setProgram(edit(IDC_SFXO_PROGRAM).text());
                model_.setStartProgram(button(IDC_SFXO_START).checked());
                renderProgram();
                return true;
            case IDC_SFXO_HELP: ui_.showHelp(helpTopic_); return true;
            default: return View::onCommand(id, code, control);
        }
    }
    void onOk() override {
        model_.setWelcome(withoutCarriageReturns(edit(IDC_SFXO_WELCOME).text()));
        model_.setFolder(edit(IDC_SFXO_FOLDER).text());
        model_.overwrite = button(IDC_SFXO_OVERWRITE).checked();
        model_.startProgram = button(IDC_SFXO_START).checked();
        // Uses the startProgram value set on the line before, so the order matters. With the box
        // clear an empty name is passed on, even if the field still shows one.
        model_.setProgram(model_.startProgram ? edit(IDC_SFXO_PROGRAM).text() : "");
        // Called last, when all the fields are in the model.
        model_.accept();
        end(IDOK);
    }
};

}  // namespace

void addSelfExtractorOptionsView(ui::win32::Win32Ui& ui) {
    signer_views::addView<SelfExtractorOptions, SelfExtractorOptionsView>(ui);
}
