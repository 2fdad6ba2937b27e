/*
 * Joins a SigningWindow to its dialog. onCommand turns button presses into calls on the model and
 * then runs render, which copies the model's texts and enabled states into the controls; the model
 * can also ask for a render itself through changed. The text of the files field is copied into the
 * model at each edit, and rendering_ tells the user's edits from those that render makes. Through
 * showStatusProgress the model gets a progress bar laid over the status line.
 */
#include "signer/win32/signing_view.h"

#include <commctrl.h>

#include <memory>

#include "signer/add_files.h"
#include "signer/help_topics.h"
#include "signer/signing_window.h"
#include "signer/win32/signing_resource.h"
#include "signer/win32/view.h"
#include "ui/win32/progress_bar.h"

namespace {

using signer_views::View;
using ui::win32::withCarriageReturns;
using ui::win32::withoutCarriageReturns;

struct ControlId {
    SigningControl control;
    int id;
};
// render enables or disables the controls by walking this table, so a SigningControl without a row
// is not touched by it.
const ControlId kSigningControls[] = {
    {SigningControl::UseAnother, IDC_USE_ANOTHER},
    {SigningControl::ViewCertificates, IDC_VIEW_CERTS},
    {SigningControl::Unnotarized, IDC_UNNOTARIZED},
    {SigningControl::SetSerial, IDC_SET_SERIAL},
    {SigningControl::Change, IDC_CHANGE},
    {SigningControl::Help, IDC_SIGNING_HELP},
    {SigningControl::OrdinaryZip, IDC_ORDINARY_ZIP},
    {SigningControl::SignedZip, IDC_SIGNED_ZIP},
    {SigningControl::SelfExtractor, IDC_SELF_EXTRACTOR},
    {SigningControl::SelfInstaller, IDC_SELF_INSTALLER},
    {SigningControl::SignOther, IDC_SIGN_OTHER},
    {SigningControl::BrowseAdd, IDC_BROWSE_ADD},
    {SigningControl::Exit, IDC_SIGNING_EXIT},
    {SigningControl::Files, IDC_FILES},
    {SigningControl::Recurse, IDC_RECURSE},
};

// Gives 0 for a control that has no row in the table.
int idOf(SigningControl c) {
    for (const ControlId& k : kSigningControls) {
        if (k.control == c) return k.id;
    }
    return 0;
}

// A progress bar laid over the status line while an operation runs; it goes with this object.
class StatusProgress : public ui::win32::ProgressBar {
  public:
    explicit StatusProgress(HWND bar) : ProgressBar(bar), bar_(bar) {}
    // This object owns the window. DestroyWindow works only on the thread that created the window,
    // so the object has to be released on that thread.
    ~StatusProgress() override { DestroyWindow(bar_); }

  private:
    HWND bar_;
};

class SigningView : public View<SigningWindow> {
  public:
    SigningView(SigningWindow& m, ui::win32::Win32Ui& ui) : View(IDD_SIGNING, m, ui) {
        helpTopic_ = kHelpSigningWindow;
    }

  private:
    bool onInit() override {
        setText(SigningWindow::kTitle);
        // FALSE gives this window its own copy of the system menu, which can be added to; TRUE
        // would put the standard menu back.
        HMENU menu = GetSystemMenu(handle(), FALSE);
        char label[128] = "";
        LoadStringA(GetModuleHandleA(nullptr), IDS_ABOUT_ITEM, label, sizeof label);
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        // An item of the system menu arrives as WM_SYSCOMMAND, not as a command of the dialog, so
        // onViewMessage handles it.
        AppendMenuA(menu, MF_STRING, SigningWindow::kAboutCommand, label);
        setIcon(signer_views::programIcon());
        // Both callbacks are in place before open, so that the model can already use them while it
        // opens.
        model_.changed = [this] { render(); };
        model_.showStatusProgress = [this] { return statusProgress(); };
        model_.open();
        render();
        focusItem(IDC_FILES);
        setDefaultButton(idOf(model_.defaultControl));
        return false;
    }
    void render() {
        // Setting a control's text sends notifications before the call returns, so a render could
        // start inside another; the inner one returns at once.
        if (rendering_) return;
        rendering_ = true;
        setItemText(IDC_SIGNATURE_TEXT, model_.signatureText);
        // The model holds bare line feeds and the control CR LF, so the carriage returns are taken
        // out before comparing. Equal text is not written again, which keeps the caret where the
        // user is typing.
        if (withoutCarriageReturns(itemText(IDC_FILES)) != model_.filesText) {
            setItemText(IDC_FILES, withCarriageReturns(model_.filesText));
        }
        checkItem(IDC_RECURSE, model_.recurse);
        setItemText(IDC_MESSAGES, withCarriageReturns(model_.messagesText));
        // The log shows its newest lines, as the operations that write it expect.
        HWND log = GetDlgItem(handle(), IDC_MESSAGES);
        // Scrolls down by the full number of lines, which is more than enough from any position,
        // as the control stops at the last line.
        SendMessageA(log, EM_LINESCROLL, 0, SendMessageA(log, EM_GETLINECOUNT, 0, 0));
        setItemText(IDC_FOLDER_TEXT, model_.folderText);
        setItemText(IDC_SERIAL_TEXT, model_.serialText);
        setItemText(IDC_STATUS, model_.statusText);
        for (const ControlId& k : kSigningControls) enableItem(k.id, model_.enabled(k.control));
        rendering_ = false;
    }
    bool onCommand(int id, int code, HWND control) override {
        (void)control;
        switch (id) {
            case IDC_FILES:
                // EN_CHANGE also comes when render sets the text; only a change made outside
                // render is copied to the model.
                if (code == EN_CHANGE && !rendering_)
                    model_.filesText = withoutCarriageReturns(itemText(IDC_FILES));
                return true;
            // The box already shows its new state, so this returns without a render; the cases
            // that break go on to one.
            case IDC_RECURSE: model_.recurse = itemChecked(IDC_RECURSE); return true;
            case IDC_USE_ANOTHER: model_.useAnotherSignature(); break;
            case IDC_VIEW_CERTS: model_.viewCertificates(); break;
            case IDC_UNNOTARIZED: model_.showUnnotarizedInformation(); break;
            case IDC_SET_SERIAL: model_.setSerialNumber(); break;
            case IDC_CHANGE: model_.changeDefaultFolder(); break;
            case IDC_SIGNING_HELP: model_.helpPressed(); break;
            case IDC_SIGN_OTHER: model_.signOtherPressed(); break;
            case IDC_ORDINARY_ZIP: model_.ordinaryZipPressed(); break;
            case IDC_SIGNED_ZIP: model_.signedZipPressed(); break;
            case IDC_BROWSE_ADD: browseAndAdd(model_); break;
            case IDC_SELF_EXTRACTOR: model_.selfExtractorPressed(); break;
            case IDC_SELF_INSTALLER: model_.selfInstallerPressed(); break;
            case IDC_SIGNING_EXIT:
            case IDCANCEL:
                // The model may refuse, and then the window stays open.
                if (model_.exitRequested()) end(IDOK);
                return true;
            case IDOK: return true;
            default: return false;  // the signing and packaging operations come with their own code
        }
        render();
        return true;
    }
    bool onViewMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        (void)l;
        // Windows uses the low four bits of this parameter itself, so they are masked off: 0xF063
        // is compared as 0xF060. The command number must therefore have those bits clear.
        if (message == WM_SYSCOMMAND && (w & 0xFFF0) == SigningWindow::kAboutCommand) {
            model_.aboutPressed();
            result = 0;
            return true;
        }
        // A click on an enabled button or edit field goes to that control, so this sees those that
        // land on the rest of the window.
        if (message == WM_LBUTTONDOWN) {
            model_.backgroundClicked();
            result = 0;
            return true;
        }
        return false;
    }
    // As wide as the status line, from one eighth of its height to seven eighths.
    std::unique_ptr<ui::Progress> statusProgress() {
        HWND status = GetDlgItem(handle(), IDC_STATUS);
        RECT r;
        GetWindowRect(status, &r);
        // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
        // client coordinates. The 2 converts the rectangle as its two corner points.
        MapWindowPoints(nullptr, handle(), reinterpret_cast<POINT*>(&r), 2);
        const int height = r.bottom - r.top;
        HWND bar =
            CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, r.left,
                            r.top + height / 8, r.right - r.left, height * 6 / 8, handle(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_STATUS_PROGRESS)),
                            GetModuleHandleA(nullptr), nullptr);
        // The caller has to be ready for a null pointer.
        if (bar == nullptr) return nullptr;
        // Puts the bar above the status line, which fills the same area; the flags make Windows
        // ignore the four zeros.
        SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return std::make_unique<StatusProgress>(bar);
    }
    bool rendering_ = false;
};

}  // namespace

void addSigningView(ui::win32::Win32Ui& ui) {
    signer_views::addView<SigningWindow, SigningView>(ui);
}
