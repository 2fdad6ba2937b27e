/*
 * Connects dialog models to Windows views through the model's kind string. A registered view runs
 * at once and reports OK or not, while a window factory makes a modeless view that is kept in
 * windows_ until a later openWindow finds it closed. Message boxes, common dialogs and help take
 * the front dialog as their owner.
 */
#include "ui/win32/win32_ui.h"

#include <stdexcept>

#include "ui/win32/clipboard.h"
#include "ui/win32/common_dialogs.h"
#include "ui/win32/dialog.h"
#include "ui/win32/message_pump.h"

namespace ui::win32 {

Win32Ui::Win32Ui(std::string programName, std::string helpFile)
    : programName_(std::move(programName)), helpFile_(std::move(helpFile)) {}

HWND Win32Ui::owner() const { return Dialog::front(); }

Answer Win32Ui::showMessage(const Message& message) {
    return showMessageBox(owner(), message, programName_);
}

// The qualified name picks the free function; the bare name would call this method again. The
// result can be ignored because a WM_QUIT it meets is posted again for the outer loop.
void Win32Ui::dispatchWaitingMessages() { ui::win32::dispatchWaitingMessages(); }

bool Win32Ui::runDialog(DialogModel& model) {
    auto it = views_.find(model.dialogKind());
    // A model without a view is a program that was put together wrong, not a Cancel.
    if (it == views_.end())
        throw std::logic_error(std::string("no view registered for dialog kind ") +
                               model.dialogKind());
    return it->second(model, *this, owner());
}

bool Win32Ui::openWindow(DialogModel& model) {
    auto it = windowFactories_.find(model.dialogKind());
    // Unlike runDialog, a kind without a factory is an ordinary false, so the caller can act on
    // it.
    if (it == windowFactories_.end()) return false;
    // Views of windows that have closed go now, never from inside their own messages.
    std::erase_if(windows_, [](const std::unique_ptr<Dialog>& w) { return !w->valid(); });
    std::unique_ptr<Dialog> view = it->second(model, *this);
    // Only a view whose window was created is kept; otherwise the unique_ptr deletes it on return.
    if (!view || !view->createModeless(owner())) return false;
    windows_.push_back(std::move(view));
    return true;
}

std::optional<std::string> Win32Ui::pickFolder(const std::string& title,
                                               const std::string& initialFolder) {
    int topic = folderPickerHelpTopic;
    return pickFolderDialog(owner(), title, initialFolder, [this, topic] { showHelp(topic); });
}

bool Win32Ui::chooseOpenFile(FileDialogRequest& request, FileDialogResult& result) {
    return runFileDialog(owner(), false, request, result, [this](int topic) { showHelp(topic); });
}

bool Win32Ui::chooseSaveFile(FileDialogRequest& request, FileDialogResult& result) {
    return runFileDialog(owner(), true, request, result, [this](int topic) { showHelp(topic); });
}

// With a guide function set and the help file absent, tries the browser first, then the program's
// own window, and falls back to WinHelp when neither takes the topic.
void Win32Ui::showHelp(int topic) {
    // Without the help file the help system could only say that it cannot find it.
    if (helpGuideAddress && GetFileAttributesA(helpFile_.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const std::string address = helpGuideAddress(topic);
        if (!address.empty() && openAddress && openAddress(address)) return;
        if (showHelpWindow && showHelpWindow(topic)) return;
    }
    // Topic 0 opens the contents; another number, such as 12, is passed on as a context id.
    if (topic == 0) {
        WinHelpA(owner(), helpFile_.c_str(), HELP_CONTENTS, 0);
    } else {
        WinHelpA(owner(), helpFile_.c_str(), HELP_CONTEXT, static_cast<ULONG_PTR>(topic));
    }
}

bool Win32Ui::copyToClipboard(const std::string& text) { return putTextOnClipboard(owner(), text); }

bool Win32Ui::openInBrowser(const std::string& address) {
    // An empty openAddress gives false instead of a bad_function_call exception.
    return openAddress && openAddress(address);
}

}  // namespace ui::win32
