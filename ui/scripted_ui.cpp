/*
 * Records each message before looking at the script, so a test also sees the ones answered by
 * default; scripted answers are used up from the front, one per message.
 */
#include "ui/scripted_ui.h"

namespace ui {

namespace {
Answer firstButtonOf(Buttons buttons) {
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
}  // namespace

Answer ScriptedUi::showMessage(const Message& message) {
    messages.push_back(message);
    if (answers_.empty()) return firstButtonOf(message.buttons);
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

}  // namespace ui
