#include "signer/win32/views.h"

#include <windowsx.h>

#include <vector>

#include "crypto/wipe.h"
#include "keystore/signature_folder.h"
#include "signer/help_topics.h"
#include "signer/signing_window.h"
#include "signer/steps_window.h"
#include "signer/viewers.h"
#include "signer/win32/id_entry_view.h"
#include "signer/win32/notarization_preview_view.h"
#include "signer/win32/resource.h"
#include "signer/win32/submit_agreement_view.h"
#include "ui/win32/dialog.h"

using ui::win32::Dialog;
using ui::win32::withCarriageReturns;
using ui::win32::withoutCarriageReturns;

namespace {

HICON programIcon() {
    static HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_VANEMARK));
    return icon;
}

// A dialog view over a model of type M.
template <class M>
class View : public Dialog {
  public:
    View(int templateId, M& model, ui::win32::Win32Ui& ui)
        : Dialog(templateId), model_(model), ui_(ui) {}

  protected:
    bool onMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        if (message == WM_HELP && helpTopic_ >= 0) {
            ui_.showHelp(helpTopic_);
            result = TRUE;
            return true;
        }
        return onViewMessage(message, w, l, result);
    }
    virtual bool onViewMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) {
        (void)message;
        (void)w;
        (void)l;
        (void)result;
        return false;
    }

    M& model_;
    ui::win32::Win32Ui& ui_;
    int helpTopic_ = -1;
};

// ---------------------------------------------------------------- steps window

class StepsView : public View<StepsWindow> {
  public:
    StepsView(StepsWindow& m, ui::win32::Win32Ui& ui) : View(IDD_STEPS, m, ui) {
        helpTopic_ = kHelpStepsWindow;
    }

  private:
    bool onInit() override {
        setText(StepsWindow::kTitle);
        setIcon(programIcon());
        model_.changed = [this] { render(); };
        if (!model_.open()) {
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
        int focus = model_.defaultControl == StepsControl::Generate ? IDC_GENERATE : IDC_STEP3;
        setDefaultButton(focus);
        focusItem(focus);
    }
    void closeIfDone() {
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

// ---------------------------------------------------------------- signing window

struct ControlId {
    SigningControl control;
    int id;
};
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

int idOf(SigningControl c) {
    for (const ControlId& k : kSigningControls) {
        if (k.control == c) return k.id;
    }
    return 0;
}

class SigningView : public View<SigningWindow> {
  public:
    SigningView(SigningWindow& m, ui::win32::Win32Ui& ui) : View(IDD_SIGNING, m, ui) {
        helpTopic_ = kHelpSigningWindow;
    }

  private:
    bool onInit() override {
        setText(SigningWindow::kTitle);
        HMENU menu = GetSystemMenu(handle(), FALSE);
        char label[128] = "";
        LoadStringA(GetModuleHandleA(nullptr), IDS_ABOUT_ITEM, label, sizeof label);
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, SigningWindow::kAboutCommand, label);
        setIcon(programIcon());
        model_.changed = [this] { render(); };
        model_.open();
        render();
        focusItem(IDC_FILES);
        setDefaultButton(idOf(model_.defaultControl));
        return false;
    }
    void render() {
        if (rendering_) return;
        rendering_ = true;
        setItemText(IDC_SIGNATURE_TEXT, model_.signatureText);
        if (withoutCarriageReturns(itemText(IDC_FILES)) != model_.filesText) {
            setItemText(IDC_FILES, withCarriageReturns(model_.filesText));
        }
        checkItem(IDC_RECURSE, model_.recurse);
        setItemText(IDC_MESSAGES, withCarriageReturns(model_.messagesText));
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
                if (code == EN_CHANGE && !rendering_)
                    model_.filesText = withoutCarriageReturns(itemText(IDC_FILES));
                return true;
            case IDC_RECURSE: model_.recurse = itemChecked(IDC_RECURSE); return true;
            case IDC_USE_ANOTHER: model_.useAnotherSignature(); break;
            case IDC_VIEW_CERTS: model_.viewCertificates(); break;
            case IDC_UNNOTARIZED: model_.showUnnotarizedInformation(); break;
            case IDC_SET_SERIAL: model_.setSerialNumber(); break;
            case IDC_CHANGE: model_.changeDefaultFolder(); break;
            case IDC_SIGNING_HELP: model_.helpPressed(); break;
            case IDC_SIGNING_EXIT:
            case IDCANCEL:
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
        if (message == WM_SYSCOMMAND && (w & 0xFFF0) == SigningWindow::kAboutCommand) {
            model_.aboutPressed();
            result = 0;
            return true;
        }
        if (message == WM_LBUTTONDOWN) {
            model_.backgroundClicked();
            result = 0;
            return true;
        }
        return false;
    }
    bool rendering_ = false;
};

// ---------------------------------------------------------------- signature folder dialog

class SignatureFolderView : public View<SignatureFolderDialog> {
  public:
    SignatureFolderView(SignatureFolderDialog& m, ui::win32::Win32Ui& ui)
        : View(IDD_SIGFOLDER, m, ui) {
        helpTopic_ = kHelpSignatureFolder;
    }

  private:
    bool onInit() override {
        setItemText(IDC_FOLDER_EDIT, model_.folderText);
        return true;
    }
    bool onCommand(int id, int code, HWND control) override {
        if (id == IDC_FOLDER_BROWSE) {
            model_.folderText = itemText(IDC_FOLDER_EDIT);
            model_.browse();
            setItemText(IDC_FOLDER_EDIT, model_.folderText);
            return true;
        }
        return Dialog::onCommand(id, code, control);
    }
    void onOk() override {
        model_.folderText = itemText(IDC_FOLDER_EDIT);
        if (model_.accept()) end(IDOK);
    }
};

// ---------------------------------------------------------------- selection dialog

class SelectionView : public View<SignatureSelectionDialog> {
  public:
    SelectionView(SignatureSelectionDialog& m, ui::win32::Win32Ui& ui) : View(IDD_SELECT, m, ui) {
        helpTopic_ = kHelpSelectSignature;
    }

  private:
    bool onInit() override {
        render();
        return true;
    }
    void render() {
        Window list = item(IDC_SELECT_LIST);
        list.send(CB_RESETCONTENT);
        for (const std::string& e : model_.entries)
            list.send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
        list.send(CB_SETCURSEL, static_cast<WPARAM>(model_.selected));
        setItemText(IDC_SELECT_TEXT, model_.selectionText);
    }
    bool onCommand(int id, int code, HWND control) override {
        if (id == IDC_SELECT_LIST && code == CBN_SELCHANGE) {
            int index = static_cast<int>(item(IDC_SELECT_LIST).send(CB_GETCURSEL));
            if (!model_.select(index)) {
                end(IDCANCEL);
                return true;
            }
            render();
            return true;
        }
        return Dialog::onCommand(id, code, control);
    }
};

// ---------------------------------------------------------------- pass-phrase dialog

class PassPhraseView : public Dialog {
  public:
    PassPhraseView(const std::string& prompt, std::string& out)
        : Dialog(IDD_PASSPHRASE), prompt_(prompt), out_(out) {}

  private:
    bool onInit() override {
        setItemText(IDC_PASS_PROMPT, prompt_);
        focusItem(IDC_PASS_EDIT);
        return false;
    }
    // The typed text, read into a buffer that is wiped by the caller.
    std::vector<char> typed() {
        HWND edit = GetDlgItem(handle(), IDC_PASS_EDIT);
        int n = GetWindowTextLengthA(edit);
        std::vector<char> buffer(static_cast<size_t>(n) + 1, '\0');
        GetWindowTextA(edit, buffer.data(), n + 1);
        return buffer;
    }
    void onOk() override {
        std::vector<char> text = typed();
        out_.assign(text.data());
        std::string stars(text.size() - 1, '*');
        secureWipe(text.data(), text.size());
        setItemText(IDC_PASS_EDIT, stars);
        setItemText(IDC_PASS_EDIT, "");
        end(IDOK);
    }
    void onCancel() override {
        std::vector<char> text = typed();
        std::string stars(text.size() - 1, '*');
        secureWipe(text.data(), text.size());
        setItemText(IDC_PASS_EDIT, stars);
        end(IDCANCEL);
    }
    const std::string& prompt_;
    std::string& out_;
};

// ---------------------------------------------------------------- certificate viewer

class CertificateView : public View<CertificateViewer> {
  public:
    CertificateView(CertificateViewer& m, ui::win32::Win32Ui& ui) : View(IDD_CERTVIEW, m, ui) {
        helpTopic_ = kHelpCertificateViewer;
    }
    ~CertificateView() override {
        if (edge_) DeleteObject(edge_);
        if (corner_) DeleteObject(corner_);
    }

  private:
    bool onInit() override {
        edge_ = static_cast<HBITMAP>(LoadImageA(
            GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_FRAME_EDGE), IMAGE_BITMAP, 0, 0, 0));
        corner_ = static_cast<HBITMAP>(LoadImageA(
            GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_FRAME_CORNER), IMAGE_BITMAP, 0, 0, 0));
        render();
        return false;
    }
    void render() {
        setText(model_.title);
        setItemText(IDC_CERT_HEADING, model_.heading);
        setItemText(IDC_CERT_ISSUER, model_.issuedBy);
        setItemText(IDC_CERT_SERIAL, model_.serialNumber);
        setItemText(IDC_CERT_DATE, model_.onDate);
        setItemText(IDC_CERT_VALIDITY, model_.certificateValidity);
        setItemText(IDC_CERT_STATEMENT, withCarriageReturns(model_.statement));
        setItemText(IDC_CERT_NOTARY, model_.issuerIdAndValidity);
        enableItem(IDC_CERT_PREVIOUS, model_.previousEnabled);
        enableItem(IDC_CERT_NEXT, model_.nextEnabled);
        int focus = model_.focusOnNext ? IDC_CERT_NEXT : IDC_CERT_EXIT;
        setDefaultButton(focus);
        focusItem(focus);
    }
    bool onCommand(int id, int code, HWND control) override {
        switch (id) {
            case IDC_CERT_NEXT:
                model_.next();
                render();
                return true;
            case IDC_CERT_PREVIOUS:
                model_.previous();
                render();
                return true;
            case IDC_CERT_HELP: model_.helpPressed(); return true;
            case IDC_CERT_EXIT: end(IDOK); return true;
            case IDOK: return true;
            default: return Dialog::onCommand(id, code, control);
        }
    }
    // The decorative frame: the edge tile along all four sides, a rosette in each corner.
    bool onViewMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        (void)w;
        (void)l;
        if (message != WM_PAINT || !edge_ || !corner_) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(handle(), &ps);
        RECT r;
        GetClientRect(handle(), &r);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, edge_);
        const int t = 16;
        for (int x = t; x < r.right - t; x += t) {
            BitBlt(dc, x, 0, t, t, mem, 0, 0, SRCCOPY);
            BitBlt(dc, x, r.bottom - t, t, t, mem, 0, 0, SRCCOPY);
        }
        for (int y = t; y < r.bottom - t; y += t) {
            for (int x : {0, static_cast<int>(r.right) - t}) {
                // The tile turned on its side for the vertical edges.
                for (int k = 0; k < t; ++k)
                    StretchBlt(dc, x + k, y, 1, t, mem, 0, k, t, 1, SRCCOPY);
            }
        }
        SelectObject(mem, corner_);
        BitBlt(dc, 0, 0, t, t, mem, 0, 0, SRCCOPY);
        BitBlt(dc, r.right - t, 0, t, t, mem, 0, 0, SRCCOPY);
        BitBlt(dc, 0, r.bottom - t, t, t, mem, 0, 0, SRCCOPY);
        BitBlt(dc, r.right - t, r.bottom - t, t, t, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        EndPaint(handle(), &ps);
        result = 0;
        return true;
    }
    HBITMAP edge_ = nullptr;
    HBITMAP corner_ = nullptr;
};

// ---------------------------------------------------------------- small dialogs

class UnnotarizedView : public View<UnnotarizedInformation> {
  public:
    UnnotarizedView(UnnotarizedInformation& m, ui::win32::Win32Ui& ui)
        : View(IDD_UNNOTARIZED, m, ui) {}

  private:
    bool onInit() override {
        setItemText(IDC_UNNOTA_NAME, model_.name);
        setItemText(IDC_UNNOTA_INFO, withCarriageReturns(model_.otherInformation));
        return true;
    }
};

class SerialNumberView : public View<SerialNumberDialog> {
  public:
    SerialNumberView(SerialNumberDialog& m, ui::win32::Win32Ui& ui) : View(IDD_SERIAL, m, ui) {
        helpTopic_ = kHelpSerialNumber;
    }

  private:
    bool onInit() override {
        setItemText(IDC_SERIAL_EDIT, model_.text);
        focusItem(IDC_SERIAL_EDIT);
        return false;
    }
    void onOk() override {
        model_.text = itemText(IDC_SERIAL_EDIT);
        if (model_.accept()) {
            end(IDOK);
            return;
        }
        focusItem(IDC_SERIAL_EDIT);
    }
};

class AboutView : public View<AboutBox> {
  public:
    AboutView(AboutBox& m, ui::win32::Win32Ui& ui) : View(IDD_ABOUT, m, ui) {}
};

template <class M, class V>
void add(ui::win32::Win32Ui& ui) {
    ui.registerView(M::kKind, [](ui::DialogModel& model, ui::win32::Win32Ui& u, HWND owner) {
        V view(static_cast<M&>(model), u);
        return view.runModal(owner) == IDOK;
    });
}

}  // namespace

SignerUi::SignerUi(std::string programName, std::string helpFile)
    : Win32Ui(std::move(programName), std::move(helpFile)) {
    folderPickerHelpTopic = kHelpFolderPicker;
}

bool SignerUi::askPassPhrase(const std::string& prompt, std::string& passPhrase) {
    PassPhraseView view(prompt, passPhrase);
    return view.runModal(owner()) == IDOK;
}

void registerSignerViews(ui::win32::Win32Ui& ui) {
    add<StepsWindow, StepsView>(ui);
    add<SigningWindow, SigningView>(ui);
    add<SignatureFolderDialog, SignatureFolderView>(ui);
    add<SignatureSelectionDialog, SelectionView>(ui);
    add<CertificateViewer, CertificateView>(ui);
    add<UnnotarizedInformation, UnnotarizedView>(ui);
    add<SerialNumberDialog, SerialNumberView>(ui);
    add<AboutBox, AboutView>(ui);
    registerNotarizationPreviewView(ui);
    registerIdEntryView(ui);
    registerSubmitAgreementView(ui);
}
