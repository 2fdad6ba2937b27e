// The Ui of tests: answers each message from a script and records everything shown.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace ui {

class ScriptedUi : public Ui {
  public:
    // Answers given in order; when the script runs out, every message gets the first button's
    // answer (Ok, Yes, Retry or Abort).
    void answer(Answer a) { answers_.push_back(a); }

    // What the next folder picker returns (nothing = Cancel); when none is queued it cancels.
    void answerFolder(std::optional<std::string> folder) { folders_.push_back(std::move(folder)); }
    // What the next pass-phrase dialog returns (nothing = Cancel); none queued: Cancel.
    void answerPassPhrase(std::optional<std::string> text) {
        passPhrases_.push_back(std::move(text));
    }
    // Plays the user's part in the next dialog of a model; none queued: the dialog is cancelled.
    using DialogScript = std::function<bool(DialogModel&)>;
    void onDialog(DialogScript script) { dialogs_.push_back(std::move(script)); }
    // What the next open or save dialog returns (nothing = Cancel, a non-zero error = that
    // failure); none queued: Cancel.
    void answerFile(std::optional<FileDialogResult> result) { files_.push_back(std::move(result)); }

    Answer showMessage(const Message& message) override;
    void dispatchWaitingMessages() override { ++dispatchCount; }
    bool runDialog(DialogModel& model) override;
    std::optional<std::string> pickFolder(const std::string& title,
                                          const std::string& initialFolder) override;
    bool askPassPhrase(const std::string& prompt, std::string& passPhrase) override;
    bool chooseOpenFile(FileDialogRequest& request, FileDialogResult& result) override;
    bool chooseSaveFile(FileDialogRequest& request, FileDialogResult& result) override;
    void showHelp(int topic) override { helpTopics.push_back(topic); }
    bool copyToClipboard(const std::string& text) override {
        clipboard = text;
        return true;
    }
    bool openInBrowser(const std::string& address) override {
        browserAddresses.push_back(address);
        return browserStarts;
    }

    std::vector<Message> messages;
    int dispatchCount = 0;
    std::vector<std::string> dialogKinds;    // every dialog shown, in order
    std::vector<std::string> folderPickers;  // title + "|" + initial folder of each picker
    std::vector<std::string> passPhrasePrompts;
    std::vector<FileDialogRequest> fileDialogs;
    std::vector<int> helpTopics;
    std::string clipboard;
    std::vector<std::string> browserAddresses;
    bool browserStarts = true;  // what openInBrowser answers

  private:
    bool answerFileDialog(FileDialogRequest& request, FileDialogResult& result);

    std::deque<Answer> answers_;
    std::deque<std::optional<std::string>> folders_;
    std::deque<std::optional<std::string>> passPhrases_;
    std::deque<DialogScript> dialogs_;
    std::deque<std::optional<FileDialogResult>> files_;
};

class RecordingProgress : public Progress {
  public:
    void setRange(int low, int high) override {
        rangeLow = low;
        rangeHigh = high;
    }
    void setPosition(int position) override { positions.push_back(position); }
    void setText(const std::string& text) override { texts.push_back(text); }

    int rangeLow = 0;
    int rangeHigh = 0;
    std::vector<int> positions;
    std::vector<std::string> texts;
};

}  // namespace ui
