#include "ui/unattended_ui.h"

#include <string>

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

Answer UnattendedUi::showMessage(const Message& message) {
    std::string text;
    for (char c : message.text) text += c == '\n' ? ' ' : c;
    note(message.title + ": " + text);
    return firstButtonOf(message.buttons);
}

void UnattendedUi::note(const std::string& line) {
    if (out_ == nullptr) return;
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

}  // namespace ui
