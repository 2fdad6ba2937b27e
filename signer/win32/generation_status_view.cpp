/*
 * Shows the state of a running signature generation and takes the pass phrase for it. The worker's
 * notices arrive as posted messages and go to the model on the window's own thread; the model
 * answers through its changed and closeWindow callbacks, which redraw or end the window. A message
 * hook is attached while the window lives, so that its dialog keys work inside another dialog's
 * loop.
 */
#include "signer/win32/generation_status_view.h"

#include <vector>

#include "crypto/wipe.h"
#include "signer/generation_status.h"
#include "signer/help_topics.h"
#include "signer/win32/generation_messages.h"
#include "signer/win32/generation_status_resource.h"
#include "signer/win32/view.h"
#include "ui/win32/progress_bar.h"

namespace {

// The status window lives inside the steps window's modal loop, which gives dialog keys (Tab,
// Enter, Escape) only to its own dialog; this hook hands them to the status window.
class DialogKeys {
  public:
    static void attach(HWND window) {
        window_ = window;
        // The hook covers the calling thread alone, so attach must run on the thread that pumps
        // the window's messages. A second attach keeps the hook and only switches the window.
        if (hook_ == nullptr)
            hook_ = SetWindowsHookExA(WH_GETMESSAGE, filter, nullptr, GetCurrentThreadId());
    }
    static void detach(HWND window) {
        // A window that is no longer the attached one must not remove the hook its successor
        // relies on.
        if (window_ != window) return;
        window_ = nullptr;
        if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
        hook_ = nullptr;
    }

  private:
    static LRESULT CALLBACK filter(int code, WPARAM w, LPARAM l) {
        auto* msg = reinterpret_cast<MSG*>(l);
        // PM_REMOVE limits this to messages being taken off the queue; one merely peeked at will
        // come by again and would be handled twice.
        if (code >= 0 && w == PM_REMOVE && window_ != nullptr && msg->message >= WM_KEYFIRST &&
            msg->message <= WM_KEYLAST && (msg->hwnd == window_ || IsChild(window_, msg->hwnd)) &&
            IsDialogMessageA(window_, msg)) {
            // IsDialogMessageA has already dispatched the key, so the message is blanked to keep
            // the outer loop from handling it again.
            msg->message = WM_NULL;
        }
        return CallNextHookEx(hook_, code, w, l);
    }
    static inline HWND window_ = nullptr;
    static inline HHOOK hook_ = nullptr;
};

class GenerationStatusView : public signer_views::View<GenerationStatusWindow> {
  public:
    GenerationStatusView(GenerationStatusWindow& model, ui::win32::Win32Ui& ui)
        : View(IDD_GENERATION_STATUS, model, ui) {
        helpTopic_ = kHelpGenerationStatus;
    }

  private:
    bool onInit() override {
        HWND self = handle();
        // The worker keeps this after the window has gone: posting to a closed window is a no-op.
        model_.postNotice = [self](GenerationNotice n) {
            PostMessageA(self, kGenerationNoticeMessage, static_cast<WPARAM>(n), 0);
        };
        // Unlike postNotice, these two capture the view itself, so they may be called only while
        // it exists.
        model_.changed = [this] { render(); };
        model_.closeWindow = [this] { end(IDCANCEL); };
        DialogKeys::attach(self);
        setDefaultButton(IDOK);
        render();
        focusItem(IDC_GEN_PASSPHRASE);
        return false;
    }
    void renderText(int id, const std::string& text) {
        // render runs on every reported change; skipping equal texts spares the controls needless
        // repainting.
        if (itemText(id) != text) setItemText(id, text);
    }
    void render() {
        // A change may be reported when the window has already closed, and then there are no
        // controls to fill.
        if (!valid()) return;
        if (ui::win32::Window(handle()).text() != model_.title) setText(model_.title);
        renderText(IDC_GEN_EXPLANATION, model_.explanationText);
        renderText(IDC_GEN_INSTRUCTION, model_.instructionText);
        renderText(IDC_GEN_PROMPT, model_.promptText);
        renderText(IDC_GEN_STATUS, model_.statusLine);
        enableItem(IDC_GEN_PASSPHRASE, model_.passPhraseEnabled);
        ui::win32::ProgressBar bar(GetDlgItem(handle(), IDC_GEN_PROGRESS));
        bar.setRange(0, model_.progressHigh);
        bar.setPosition(model_.progressPosition);
    }
    // The box's text, handed to the model; every copy here is overwritten.
    void onOk() override {
        HWND edit = GetDlgItem(handle(), IDC_GEN_PASSPHRASE);
        int n = GetWindowTextLengthA(edit);
        // One extra place for the terminator, which GetWindowTextA counts in its limit: 8 typed
        // characters need 9.
        std::vector<char> typed(static_cast<size_t>(n) + 1, '\0');
        GetWindowTextA(edit, typed.data(), n + 1);
        model_.passPhrase.assign(typed.data());
        // The box is set to asterisks of the same length before it is emptied, so 8 typed
        // characters are replaced by 8 others first.
        setItemText(IDC_GEN_PASSPHRASE, std::string(static_cast<size_t>(n), '*'));
        secureWipe(typed.data(), typed.size());
        setItemText(IDC_GEN_PASSPHRASE, "");
        // This may close the window through closeWindow, so the box has to be read and cleared
        // beforehand.
        model_.okPressed();
        if (!valid()) return;  // the window closed for the store step
        setDefaultButton(IDOK);
        focusItem(model_.focus == GenerationStatusWindow::Focus::Ok ? IDOK : IDC_GEN_PASSPHRASE);
    }
    // The model decides what Cancel does; the window stays open unless the model calls
    // closeWindow.
    void onCancel() override { model_.cancelPressed(); }
    bool onViewMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        (void)l;
        switch (message) {
            case kGenerationNoticeMessage:
                model_.notice(static_cast<GenerationNotice>(w));
                result = 0;
                return true;
            // Detaches while the handle is still valid, then returns false so that the usual
            // handling of the message goes on.
            case WM_DESTROY: DialogKeys::detach(handle()); return false;
            default: return false;
        }
    }
};

}  // namespace

void addGenerationStatusView(ui::win32::Win32Ui& ui) {
    // The cast is unchecked: it relies on models registered under this kKind being
    // GenerationStatusWindow objects.
    ui.registerWindow(
        GenerationStatusWindow::kKind,
        [](ui::DialogModel& model, ui::win32::Win32Ui& u) -> std::unique_ptr<ui::win32::Dialog> {
            return std::make_unique<GenerationStatusView>(
                static_cast<GenerationStatusWindow&>(model), u);
        });
}
