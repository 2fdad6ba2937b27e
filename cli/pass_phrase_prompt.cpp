#include "cli/pass_phrase_prompt.h"

#include <cstdio>

#include "crypto/pass_phrase.h"
#include "platform/console.h"

namespace {

PromptResult readFromConsole(std::string& passPhrase) {
    for (;;) {
        int key = platform::readConsoleKey();
        if (key == platform::kKeyEnd || key == platform::kKeyEscape) return PromptResult::Escaped;
        if (key == platform::kKeyEnter || key == '\n') {
            std::printf("\n");
            return PromptResult::Entered;
        }
        bool printable = key >= 0x20 && key <= 0xFF && key != 0x7F;
        if (printable && passPhrase.size() < static_cast<size_t>(kMaxPassPhraseLength)) {
            passPhrase += static_cast<char>(key);
            std::printf("*");
            std::fflush(stdout);
        }
    }
}

PromptResult readFromStream(std::string& passPhrase) {
    int c = std::getchar();
    if (c == EOF) return PromptResult::Escaped;
    while (c != EOF && c != '\n') {
        if (c != '\r') passPhrase += static_cast<char>(c);
        c = std::getchar();
    }
    return PromptResult::Entered;
}

}  // namespace

PromptResult readPassPhrase(std::string& passPhrase) {
    passPhrase.clear();
    std::fflush(stdout);
    if (platform::standardInputIsConsole()) return readFromConsole(passPhrase);
    return readFromStream(passPhrase);
}
