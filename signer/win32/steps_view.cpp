/*
 * Joins a StepsWindow to its dialog. Commands go to the matching model method, and the model has
 * the controls redrawn by calling changed. After each handled command closeIfDone looks at the
 * model's result and ends the dialog once it is no longer None.
 */
#include "signer/win32/steps_view.h"

#include "signer/help_topics.h"
#include "signer/steps_window.h"
#include "signer/win32/steps_resource.h"
#include "signer/win32/view.h"

namespace {

using signer_views::View;

class StepsView : public View<StepsWindow> {
  public:
    StepsView(StepsWindow& m, ui::win32::Win32Ui& ui) : View(IDD_STEPS, m, ui) {
        helpTopic_ = kHelpStepsWindow;
    }

  private:
    bool onInit() override {
        setText(StepsWindow::kTitle);
        setIcon(signer_views::programIcon());
        model_.changed = [this] { render(); };
        if (!model_.open()) {
            // The model could not open, so the dialog ends before anything is rendered.
            end(IDCANCEL);
            return false;
        }
        render();
        return false;
    }
    void render() {
        setItemText(IDC_INSTRUCTIONS, model_.instructionText);
        setItemText(IDC_STEP3, model_.step3Label);
        enableItem(IDC_SUBMIT, model_.submitEnabled);
        enableItem(IDC_ADDNOTARY, model_.addNotarizationEnabled);
        enableItem(IDC_GENERATE, model_.generateEnabled);
        enableItem(IDC_STEP3, model_.step3Enabled);
        // Any default control other than Generate falls to the step 3 button.
        int focus = model_.defaultControl == StepsControl::Generate ? IDC_GENERATE : IDC_STEP3;
        setDefaultButton(focus);
        // Comes after the enabling above, because a disabled control cannot take the focus.
        focusItem(focus);
    }
    void closeIfDone() {
        // The code is IDOK for every result, leaving by Exit included, so the outcome has to be
        // read from the model's result.
        if (model_.result != StepsResult::None) end(IDOK);
    }
    bool onCommand(int id, int code, HWND control) override {
        (void)code;
        (void)control;
        switch (id) {
            case IDC_SIGFOLDER: model_.signatureFolderPressed(); break;
            case IDC_STEP3: model_.step3Pressed(); break;
            case IDC_ABOUT: model_.aboutPressed(); break;
            case IDC_STEPS_HELP: model_.helpPressed(); break;
            case IDC_SUBMIT: model_.submitPressed(); break;
            case IDC_ADDNOTARY: model_.addNotarizationPressed(); break;
            case IDC_STEPS_EXIT:
            case IDCANCEL: model_.exitPressed(); break;
            case IDOK: break;       // Enter presses the default button, which sends its own command
            default: return false;  // Generate comes with its operation
        }
        closeIfDone();
        return true;
    }
};

}  // namespace

void addStepsView(ui::win32::Win32Ui& ui) { signer_views::addView<StepsWindow, StepsView>(ui); }
