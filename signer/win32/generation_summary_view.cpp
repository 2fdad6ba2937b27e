#include "signer/win32/generation_summary_view.h"

#include "signer/generation_summary.h"
#include "signer/help_topics.h"
#include "signer/win32/generation_summary_resource.h"
#include "ui/win32/dialog.h"

namespace {

class GenerationSummaryView : public ui::win32::Dialog {
  public:
    GenerationSummaryView(GenerationSummary& model, ui::win32::Win32Ui& ui)
        : Dialog(IDD_GENERATION_SUMMARY), model_(model), ui_(ui) {}

  private:
    bool onInit() override {
        setItemText(IDC_SUMMARY_TEXT, model_.summaryText);
        setItemText(IDC_SUMMARY_PRIVATE, model_.privateFileName);
        setItemText(IDC_SUMMARY_PUBLIC, model_.publicFileName);
        setDefaultButton(IDC_SUMMARY_CONTINUE);
        focusItem(IDC_SUMMARY_CONTINUE);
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
    bool onMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        (void)w;
        (void)l;
        if (message != WM_HELP) return false;
        ui_.showHelp(kHelpGenerationSummary);
        result = TRUE;
        return true;
    }

    GenerationSummary& model_;
    ui::win32::Win32Ui& ui_;
};

}  // namespace

void registerGenerationSummaryView(ui::win32::Win32Ui& ui) {
    ui.registerView(GenerationSummary::kKind,
                    [](ui::DialogModel& model, ui::win32::Win32Ui& u, HWND owner) {
                        GenerationSummaryView view(static_cast<GenerationSummary&>(model), u);
                        return view.runModal(owner) == IDOK;
                    });
}
