/*
 * Plays the user for tests: a request is first recorded, then answered from the front of its own
 * queue, with a fixed fallback once that queue is empty. Recording comes first, so cancelled
 * requests show up in the lists too.
 */
#include "tests/support/scripted_ui.h"

namespace ui {

Answer ScriptedUi::showMessage(const Message& message) {
    messages.push_back(message);
    if (answers_.empty()) return firstButtonOf(message.buttons);
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

bool ScriptedUi::runDialog(DialogModel& model) {
    dialogKinds.push_back(model.dialogKind());
    if (dialogs_.empty()) return false;
    // Taken off the queue before it runs, so a script may open a further dialog and get the next
    // script, not itself again.
    DialogScript script = std::move(dialogs_.front());
    dialogs_.pop_front();
    return script(model);
}

std::optional<std::string> ScriptedUi::pickFolder(const std::string& title,
                                                  const std::string& initialFolder) {
    folderPickers.push_back(title + "|" + initialFolder);
    if (folders_.empty()) return std::nullopt;
    std::optional<std::string> folder = std::move(folders_.front());
    folders_.pop_front();
    return folder;
}

bool ScriptedUi::askPassPhrase(const std::string& prompt, std::string& passPhrase) {
    passPhrasePrompts.push_back(prompt);
    if (passPhrases_.empty()) return false;
    std::optional<std::string> text = std::move(passPhrases_.front());
    passPhrases_.pop_front();
    // A queued Cancel is used up like an answer and leaves the caller's pass phrase untouched.
    if (!text) return false;
    passPhrase = *text;
    return true;
}

bool ScriptedUi::answerFileDialog(FileDialogRequest& request, FileDialogResult& result) {
    fileDialogs.push_back(request);
    if (files_.empty()) return false;
    bool chosen = files_.front().has_value();
    // The result is filled in even for an error, so the caller can read the error code.
    if (chosen) result = *files_.front();
    files_.pop_front();
    return chosen && result.error == 0;  // a queued error plays a failed dialog
}

bool ScriptedUi::chooseOpenFile(FileDialogRequest& request, FileDialogResult& result) {
    return answerFileDialog(request, result);
}

bool ScriptedUi::chooseSaveFile(FileDialogRequest& request, FileDialogResult& result) {
    return answerFileDialog(request, result);
}

}  // namespace ui
