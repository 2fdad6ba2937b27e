/*
 * Logs each message as a single line, line feeds turned into blanks, and answers at once; a null
 * stream silences only the log.
 */
#include "ui/unattended_ui.h"

#include <string>

namespace ui {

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
