// The Ui of the Windows programs: real message boxes and common dialogs, owned by the dialog in
// front, and the views of dialog models looked up by their kind.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/browser.h"
#include "ui/ui.h"
#include "ui/win32/dialog.h"

namespace ui::win32 {

class Win32Ui : public Ui {
  public:
    // programName titles message boxes that have no title; helpFile is opened by showHelp.
    Win32Ui(std::string programName, std::string helpFile);

    // A view shows a model of one kind modally and returns true for OK.
    using View = std::function<bool(DialogModel& model, Win32Ui& ui, HWND owner)>;
    void registerView(const std::string& kind, View view) { views_[kind] = std::move(view); }
    // A window of one kind shown without waiting: the factory makes its (modeless) view, which
    // the Ui keeps until the window has gone.
    using WindowFactory = std::function<std::unique_ptr<Dialog>(DialogModel& model, Win32Ui& ui)>;
    void registerWindow(const std::string& kind, WindowFactory factory) {
        windowFactories_[kind] = std::move(factory);
    }

    Answer showMessage(const Message& message) override;
    void dispatchWaitingMessages() override;
    // Throws std::logic_error for a model whose kind has no registered view.
    bool runDialog(DialogModel& model) override;
    bool openWindow(DialogModel& model) override;
    std::optional<std::string> pickFolder(const std::string& title,
                                          const std::string& initialFolder) override;
    bool chooseOpenFile(FileDialogRequest& request, FileDialogResult& result) override;
    bool chooseSaveFile(FileDialogRequest& request, FileDialogResult& result) override;
    void showHelp(int topic) override;
    bool copyToClipboard(const std::string& text) override;
    bool openInBrowser(const std::string& address) override;

    // The help topic the folder picker opens.
    int folderPickerHelpTopic = 0;
    // When the help file is not there: the address of the program's guide at a topic, and how an
    // address is opened (the platform's browser; tests put their own).
    std::function<std::string(int topic)> helpGuideAddress;
    std::function<bool(const std::string& address)> openAddress = platform::openAddress;
    // When no browser takes the guide either: shows the topic in a window of the program's own;
    // false when the program has nothing to show for it.
    std::function<bool(int topic)> showHelpWindow;

    HWND owner() const;

  private:
    std::string programName_;
    std::string helpFile_;
    std::map<std::string, View> views_;
    std::map<std::string, WindowFactory> windowFactories_;
    std::vector<std::unique_ptr<Dialog>> windows_;
};

}  // namespace ui::win32
