/*
 * Puts the summary text and two file names of a GenerationSummary into a dialog and turns its two
 * buttons into the dialog's end code: Continue gives IDOK, Exit gives IDCANCEL. The model is only
 * read here, so the choice leaves this view as that code and not as a change to the model.
 */
#include "signer/win32/generation_summary_view.h"

#include "signer/generation_summary.h"
#include "signer/help_topics.h"
#include "signer/win32/generation_summary_resource.h"
#include "signer/win32/view.h"

namespace {

class GenerationSummaryView : public signer_views::View<GenerationSummary> {
  public:
    GenerationSummaryView(GenerationSummary& model, ui::win32::Win32Ui& ui)
        : View(IDD_GENERATION_SUMMARY, model, ui) {
        helpTopic_ = kHelpGenerationSummary;
    }

  private:
    bool onInit() override {
        setItemText(IDC_SUMMARY_TEXT, model_.summaryText);
        setItemText(IDC_SUMMARY_PRIVATE, model_.privateFileName);
        setItemText(IDC_SUMMARY_PUBLIC, model_.publicFileName);
        setDefaultButton(IDC_SUMMARY_CONTINUE);
        focusItem(IDC_SUMMARY_CONTINUE);
        // False because the focus was set just above; true would ask for the default focus
        // instead, as with WM_INITDIALOG.
        return false;
    }
    bool onCommand(int id, int code, HWND control) override {
        switch (id) {
            case IDC_SUMMARY_CONTINUE: end(IDOK); return true;
            case IDC_SUMMARY_EXIT: end(IDCANCEL); return true;
            case IDOK: return true;  // Enter presses the default button, which sends its own
            default: return Dialog::onCommand(id, code, control);
        }
    }
};

}  // namespace

void addGenerationSummaryView(ui::win32::Win32Ui& ui) {
    signer_views::addView<GenerationSummary, GenerationSummaryView>(ui);
}
