// The verifier window: one file at a time, chosen by the Open dialog, dropped on the window or
// named on the command line, checked on a worker thread with progress and Cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "checker/check_result.h"
#include "checker/checker_settings.h"
#include "checker/file_check.h"
#include "ui/ui.h"

class CheckWindow : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "CheckWindow";
    static constexpr const char* kTitle = "Quorvane File Signer - Verify Signature";
    static constexpr const char* kOpenTitle = "Verify the Signature of a File";
    static constexpr const char* kWelcomeLine =
        "Choose a file with Open, or drop one on this window.";

    CheckWindow(ui::Ui& ui, CheckerSettings settings, TrustedNotaries trusted);
    const char* dialogKind() const override { return kKind; }

    // The window has opened; a file given (the command line's) is checked at once.
    void open(const std::string& file);
    void openAnotherPressed();
    // Files dropped on the window: the first is checked.
    void filesDropped(const std::vector<std::string>& paths);
    void copyDetailsPressed();
    void lookUpPressed();
    void helpPressed();
    void cancelPressed();
    // Close, Escape or the close box: stops a running check first.
    void closePressed();
    // A notice from the worker has arrived on the window thread.
    void notice(CheckNotice notice, int value);

    bool checking() const { return check_.running() && !finished_; }
    bool lookUpAvailable() const;

    // The file named on the command line ("" for none); the view opens the window with it.
    std::string commandLineFile;

    // What the view shows.
    std::string fileName;  // the file's name without its folder
    std::string resultLine;
    std::string details;
    std::string trustedLine;
    std::string progressLine;
    int progressPermille = 0;
    CheckedFile checked;  // the last finished check; its verdict chooses the icon
    bool hasResult = false;

    // Set by the view: shows the model again; closes the window; and, before any check starts
    // and left in place until the window has gone, queues a worker notice for the window thread
    // without waiting (harmless once the window has closed).
    std::function<void()> changed;
    std::function<void()> closeWindow;
    std::function<void(CheckNotice, int)> postNotice;
    // The time a check judges the notary keys' validity at (tests fix it).
    std::function<int64_t()> clock;

  private:
    void startCheck(const std::string& path);
    void show() const {
        if (changed) changed();
    }

    ui::Ui& ui_;
    CheckerSettings settings_;
    TrustedNotaries trusted_;
    FileCheck check_;
    bool finished_ = true;
    std::string pendingPath_;
};
