/*
 * Connects the verifier window's model to a Win32 dialog. Clicks, drops and posted worker notices
 * become calls on the model, and the model's changed callback leads back to render, which redraws
 * everything from the model's fields. Worker notices cross to the window thread as posted
 * messages, so the model is only touched there. The callbacks must be set before the model is
 * opened.
 */
#include "checker/win32/check_window_view.h"

#include <shellapi.h>

#include <string>
#include <utility>
#include <vector>

#include "checker/check_window.h"
#include "checker/win32/check_window_resource.h"
#include "checker/win32/checker_messages.h"
#include "checker/win32/vanecheck_resource.h"
#include "ui/win32/dialog.h"
#include "ui/win32/file_drop_target.h"
#include "ui/win32/progress_bar.h"

namespace {

// Each result its own colour, so that it is seen before the line is read.
int iconOf(const CheckedFile& file) {
    if (file.cancelled) return 0;
    switch (file.verdict) {
        case Verdict::Valid: return IDI_RESULT_VALID;
        case Verdict::Untrusted: return IDI_RESULT_UNTRUSTED;
        case Verdict::Changed:
        case Verdict::Revoked:
        case Verdict::ReadError: return IDI_RESULT_CHANGED;
        case Verdict::LookupFailed: return IDI_RESULT_UNTRUSTED;
        case Verdict::DataAfterSignature: return IDI_RESULT_APPENDED;
        case Verdict::Unsigned: return IDI_RESULT_UNSIGNED;
    }
    // For a value that none of the cases names; 0 means no icon.
    return 0;
}

class CheckWindowView : public ui::win32::Dialog {
  public:
    explicit CheckWindowView(CheckWindow& model) : Dialog(IDD_CHECK_WINDOW), model_(model) {}

  private:
    bool onInit() override {
        HWND self = handle();
        // The worker keeps this after the window has gone: posting to a closed window is a no-op.
        model_.postNotice = [self](CheckNotice n, int value) {
            PostMessageA(self, kCheckNoticeMessage, static_cast<WPARAM>(n),
                         static_cast<LPARAM>(value));
        };
        // Set before open, which already calls show and so draws the first state.
        model_.changed = [this] { render(); };
        model_.closeWindow = [this] { end(IDCANCEL); };
        HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_VANECHECK));
        if (icon != nullptr) setIcon(icon);
        DragAcceptFiles(self, TRUE);
        // Posted, so that the file manager's drop returns before the check starts.
        dropTarget_.attach(self, [this](const std::vector<std::string>& files) {
            // Kept until the posted message takes them; a second drop before that replaces the
            // first.
            dropped_ = files;
            post(kCheckDropMessage);
        });
        // May start a check at once, and FileCheck::start refuses an empty post callback, so
        // postNotice has to be in place by now.
        model_.open(model_.commandLineFile);
        render();
        return true;
    }

    void renderText(int id, const std::string& text) {
        // Progress notices render the whole window again and again; writing only text that differs
        // spares the other controls a needless repaint.
        if (itemText(id) != text) setItemText(id, text);
    }

    void render() {
        if (!valid()) return;
        const int iconId = model_.hasResult ? iconOf(model_.checked) : 0;
        // LR_SHARED leaves the icon to the system: repeated renders get the same handle, and it
        // must not be destroyed here.
        HICON icon =
            iconId == 0
                ? nullptr
                : static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(iconId),
                                                IMAGE_ICON, 32, 32, LR_SHARED));
        item(IDC_CHECK_ICON).send(STM_SETICON, reinterpret_cast<WPARAM>(icon));
        item(IDC_CHECK_ICON).show(icon != nullptr);
        renderText(IDC_CHECK_RESULT, model_.resultLine);
        renderText(IDC_CHECK_FILE, model_.fileName.empty() ? "" : "File: " + model_.fileName);
        // The model ends its lines with a bare "\n", while Windows text controls break lines at CR
        // LF.
        renderText(IDC_CHECK_DETAILS, ui::win32::withCarriageReturns(model_.details));
        renderText(IDC_CHECK_TRUSTED, model_.trustedLine);
        renderText(IDC_CHECK_PROGRESS_TEXT, model_.progressLine);
        const bool checking = model_.checking();
        ui::win32::ProgressBar bar(GetDlgItem(handle(), IDC_CHECK_PROGRESS));
        // The range matches the model's per mille, so 375 fills three eighths of the bar.
        bar.setRange(0, 1000);
        bar.setPosition(model_.progressPermille);
        item(IDC_CHECK_PROGRESS).show(checking);
        item(IDC_CHECK_CANCEL).show(checking);
        // Hiding alone is not enough, as a hidden button can still be reached by its access key.
        enableItem(IDC_CHECK_CANCEL, checking);
        enableItem(IDC_CHECK_COPY, model_.hasResult);
        enableItem(IDC_CHECK_LOOKUP, model_.lookUpAvailable());
    }

    bool onCommand(int id, int code, HWND control) override {
        if (code != BN_CLICKED) return Dialog::onCommand(id, code, control);
        switch (id) {
            case IDC_CHECK_OPEN: model_.openAnotherPressed(); return true;
            case IDC_CHECK_COPY: model_.copyDetailsPressed(); return true;
            case IDC_CHECK_LOOKUP: model_.lookUpPressed(); return true;
            case IDC_CHECK_CANCEL: model_.cancelPressed(); return true;
            case IDHELP: model_.helpPressed(); return true;
            default: return Dialog::onCommand(id, code, control);
        }
    }
    // Enter opens another file instead of closing the window.
    void onOk() override { model_.openAnotherPressed(); }
    void onCancel() override { model_.closePressed(); }

    bool onMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        switch (message) {
            case kCheckNoticeMessage:
                // Undoes the casts made in postNotice: wParam is the notice, lParam its value.
                model_.notice(static_cast<CheckNotice>(w), static_cast<int>(l));
                result = 0;
                return true;
            case WM_HELP:
                model_.helpPressed();
                result = TRUE;
                return true;
            case WM_DROPFILES: {
                auto drop = reinterpret_cast<HDROP>(w);
                const std::vector<std::string> files = ui::win32::droppedFiles(drop);
                // Frees the drop's memory, so the names have to be copied out before it.
                DragFinish(drop);
                model_.filesDropped(files);
                result = 0;
                return true;
            }
            case kCheckDropMessage:
                // Empties dropped_ as it is read. After two quick drops the second message finds
                // an empty list, which filesDropped ignores.
                model_.filesDropped(std::exchange(dropped_, {}));
                result = 0;
                return true;
            // Returning false reports the message as not handled here.
            case WM_DESTROY: dropTarget_.revoke(); return false;
            default: return Dialog::onMessage(message, w, l, result);
        }
    }

    CheckWindow& model_;
    ui::win32::FileDropTarget dropTarget_;
    std::vector<std::string> dropped_;
};

}  // namespace

void addCheckWindowView(ui::win32::Win32Ui& ui) {
    ui.registerView(CheckWindow::kKind,
                    [](ui::DialogModel& model, ui::win32::Win32Ui&, HWND owner) {
                        // The cast relies on kKind being used by CheckWindow models alone. The
                        // view lives on the stack for as long as the modal loop runs.
                        CheckWindowView view(static_cast<CheckWindow&>(model));
                        // closeWindow ends the dialog with IDCANCEL, so an ordinary close gives
                        // false.
                        return view.runModal(owner) == IDOK;
                    });
}
