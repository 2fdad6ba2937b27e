/*
 * Runs a modal dialog that reads a typed text into the caller's string. On OK the text goes from
 * the edit control through a buffer into that string, and then the buffer is wiped and the
 * control's text overwritten; on Cancel the string is left as it was. The view keeps references to
 * its arguments, which must therefore outlive it; runPassPhraseDialog ensures this by running the
 * dialog to its end before it returns.
 */
#include "signer/win32/pass_phrase_view.h"

#include <vector>

#include "crypto/wipe.h"
#include "signer/win32/pass_phrase_resource.h"
#include "ui/win32/dialog.h"

namespace {

class PassPhraseView : public ui::win32::Dialog {
  public:
    PassPhraseView(const std::string& prompt, std::string& out, const std::function<void()>& help)
        : Dialog(IDD_PASSPHRASE), prompt_(prompt), out_(out), help_(help) {}

  private:
    bool onInit() override {
        setItemText(IDC_PASS_PROMPT, prompt_);
        focusItem(IDC_PASS_EDIT);
        return false;
    }
    // The typed text, read into a buffer that is wiped by the caller.
    std::vector<char> typed() {
        ui::win32::Edit box = edit(IDC_PASS_EDIT);
        int n = box.textLength();
        // One more than the length, for the null that GetWindowTextA writes: 8 characters need 9
        // bytes, and an empty field still gets 1.
        std::vector<char> buffer(static_cast<size_t>(n) + 1, '\0');
        GetWindowTextA(box.handle(), buffer.data(), n + 1);
        return buffer;
    }
    void onOk() override {
        std::vector<char> text = typed();
        out_.assign(text.data());
        // The size counts the closing null, so 8 typed characters give 8 stars.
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
    bool onMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        (void)w;
        (void)l;
        // Without a help function the message counts as not handled.
        if (message != WM_HELP || !help_) return false;
        help_();
        result = TRUE;
        return true;
    }
    const std::string& prompt_;
    std::string& out_;
    const std::function<void()>& help_;
};

}  // namespace

bool runPassPhraseDialog(HWND owner, const std::string& prompt, std::string& passPhrase,
                         const std::function<void()>& help) {
    PassPhraseView view(prompt, passPhrase, help);
    return view.runModal(owner) == IDOK;
}
