#include "cli/pass_phrase_prompt.h"

#include <cstdio>

#include "crypto/pass_phrase.h"
#include "crypto/wipe.h"
#include "platform/console.h"

namespace {

PromptResult readFromConsole(std::string& passPhrase, FILE* echo) {
    for (;;) {
        int key = platform::readConsoleKey();
        if (key == platform::kKeyEnd || key == platform::kKeyEscape) return PromptResult::Escaped;
        if (key == platform::kKeyEnter || key == '\n') {
            std::fputc('\n', echo);
            return PromptResult::Entered;
        }
        bool printable = key >= 0x20 && key <= 0xFF && key != 0x7F;
        if (printable && passPhrase.size() < static_cast<size_t>(kMaxPassPhraseLength)) {
            passPhrase += static_cast<char>(key);
            std::fputc('*', echo);
            std::fflush(echo);
        }
    }
}

// Only the first characters count; the rest of a longer line is read and dropped.
PromptResult readFromStream(std::string& passPhrase) {
    int c = std::getchar();
    if (c == EOF) return PromptResult::Escaped;
    while (c != EOF && c != '\n') {
        if (c != '\r' && passPhrase.size() < static_cast<size_t>(kMaxPassPhraseLength)) {
            passPhrase += static_cast<char>(c);
        }
        c = std::getchar();
    }
    return PromptResult::Entered;
}

}  // namespace

PromptResult readPassPhrase(std::string& passPhrase, FILE* echo) {
    // Unbuffered, so that no copy of a piped pass phrase stays behind in the stream's buffer.
    static const bool unbuffered = std::setvbuf(stdin, nullptr, _IONBF, 0) == 0;
    (void)unbuffered;
    if (!passPhrase.empty()) secureWipe(passPhrase.data(), passPhrase.size());
    passPhrase.clear();
    // Room for the longest pass phrase from the start: a string that grew would leave the
    // characters typed so far in the buffers it gave up.
    passPhrase.reserve(kMaxPassPhraseLength + 1);
    std::fflush(stdout);
    std::fflush(echo);
    if (platform::standardInputIsConsole()) return readFromConsole(passPhrase, echo);
    return readFromStream(passPhrase);
}
