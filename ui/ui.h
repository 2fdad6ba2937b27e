// How window logic talks to the user: a small interface that the Win32 views implement with real
// message boxes and dialogs, and tests implement with a script of answers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// The answer of a set's first button: what an unattended or unscripted run answers.
inline Answer firstButtonOf(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
        case Buttons::OkCancel: return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoCancel: return Answer::Yes;
        case Buttons::RetryCancel: return Answer::Retry;
        case Buttons::AbortRetryIgnore: return Answer::Abort;
    }
    return Answer::Ok;
}

struct Message {
    std::string text;
    std::string title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    int defaultButton = 0;  // 0 = the first button of the set, 1 = the second, ...
};

// A message in one expression: message(text, title, Icon::Warning, Buttons::YesNo, 1).
inline Message message(std::string text, std::string title, Icon icon = Icon::None,
                       Buttons buttons = Buttons::Ok, int defaultButton = 0) {
    Message m;
    m.text = std::move(text);
    m.title = std::move(title);
    m.icon = icon;
    m.buttons = buttons;
    m.defaultButton = defaultButton;
    return m;
}

// One entry of a file dialog's type list.
struct FileFilter {
    std::string description;
    std::string pattern;  // "*.txt;*.htm"
};

// An open or save dialog. The optional check box sits under the standard controls.
struct FileDialogRequest {
    std::string title;
    std::vector<FileFilter> filters;
    std::string initialFolder;
    std::string fileName;  // preset in the name box
    std::string defaultExtension;
    bool allowMultiple = false;
    bool mustExist = true;           // open: the file must exist; save: ask before replacing
    std::string checkBoxText;        // empty: no check box
    bool checkBoxState = false;      // initial state in, final state out
    int helpTopic = 0;               // non-zero: a Help button beside the check box, and F1
    std::string okButtonText;        // empty: the dialog's own
    size_t selectionBufferSize = 0;  // bytes for the selected names; 0: the view's default
    // A read-only field under the file list with this label, kept up to date by wildCardText
    // from the current folder (with its separator), the name box's text and the chosen filter;
    // and a button that closes the dialog with addAll set. Empty label: neither.
    std::string wildCardLabel;
    std::string addAllButtonText;
    std::function<std::string(const std::string& folder, const std::string& nameText,
                              int filterIndex)>
        wildCardText;
};

// Why an open or save dialog failed rather than being cancelled.
inline constexpr int kFileDialogBufferTooSmall = 1;  // the selection did not fit the buffer
inline constexpr int kFileDialogFailed = 2;

struct FileDialogResult {
    std::vector<std::string> paths;  // full paths; several only with allowMultiple
    bool checkBoxState = false;
    int filterIndex = 0;
    std::string folder;    // the dialog's current folder at the end, with its separator
    std::string nameText;  // the name box's text at the end
    bool addAll = false;   // closed with the Add All button
    int error = 0;         // with a false return: 0 cancelled, else a kFileDialog... value
};

// The portable logic of a window or dialog. The Ui shows the view that belongs to its kind; the
// view renders the model and forwards the user's actions to it.
class DialogModel {
  public:
    virtual ~DialogModel() = default;
    virtual const char* dialogKind() const = 0;
};

class Ui {
  public:
    virtual ~Ui() = default;
    // Shows a modal message box and returns the button pressed.
    virtual Answer showMessage(const Message& message) = 0;
    // Lets waiting window messages through during a long operation on the window thread.
    virtual void dispatchWaitingMessages() {}

    // Shows the model's window modally; true when it closed with OK (the model keeps any richer
    // result).
    virtual bool runDialog(DialogModel& model) {
        (void)model;
        return false;
    }
    // Shows the model's window without waiting for it (a modeless window over the dialog in
    // front); the model closes it through its view. False when it cannot be shown.
    virtual bool openWindow(DialogModel& model) {
        (void)model;
        return false;
    }
    // The folder picker: a folder ending with a separator, or nothing on Cancel.
    virtual std::optional<std::string> pickFolder(const std::string& title,
                                                  const std::string& initialFolder) {
        (void)title;
        (void)initialFolder;
        return std::nullopt;
    }
    // The pass-phrase dialog with its prompt. On OK the typed text is handed back in passPhrase
    // (the caller wipes it once the key is derived); the view keeps no copy.
    virtual bool askPassPhrase(const std::string& prompt, std::string& passPhrase) {
        (void)prompt;
        (void)passPhrase;
        return false;
    }
    virtual bool chooseOpenFile(FileDialogRequest& request, FileDialogResult& result) {
        (void)request;
        (void)result;
        return false;
    }
    virtual bool chooseSaveFile(FileDialogRequest& request, FileDialogResult& result) {
        (void)request;
        (void)result;
        return false;
    }
    // Opens the program's help file: topic 0 is its contents.
    virtual void showHelp(int topic) { (void)topic; }
    // Puts the text on the clipboard, for pasting elsewhere; false when it cannot be put there.
    virtual bool copyToClipboard(const std::string& text) {
        (void)text;
        return false;
    }
    // Opens a web address in the browser; false when none could be started.
    virtual bool openInBrowser(const std::string& address) {
        (void)address;
        return false;
    }
};

// A progress display (a bar with an optional line of text).
class Progress {
  public:
    virtual ~Progress() = default;
    virtual void setRange(int low, int high) = 0;
    virtual void setPosition(int position) = 0;
    virtual void setText(const std::string& text) { (void)text; }
};

}  // namespace ui
