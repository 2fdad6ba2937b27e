/*
 * Opens the key file once and takes one of two paths over the same stream: a single attempt with
 * the caller's pass phrase, or a prompt loop that ends when the key is read, the user escapes or
 * the file proves unreadable. Both paths record their result as an exit code and meet at one
 * fclose. The messages go to the caller's stream.
 */
#include "cli/key_unlock.h"

#include <cstdio>

#include "cli/pass_phrase_prompt.h"
#include "crypto/wipe.h"
#include "keystore/key_unlock.h"

namespace {

void wipeText(std::string& text) {
    // Overwritten before the clear, because clear only drops the length and leaves the characters
    // in the buffer.
    if (!text.empty()) secureWipe(text.data(), text.size());
    text.clear();
}

void printKeyFileLine(FILE* messages, const std::string& keyPath) {
    std::fprintf(messages, "Signature file: \"%s\"\n", keyPath.c_str());
}

}  // namespace

int unlockKeyFile(const std::string& keyPath, std::string* givenPassPhrase, SignatureKey& key,
                  FILE* messages) {
    if (keyPath.empty()) {
        std::fprintf(messages,
                     "---ERROR!---\nNo signature file is named: -k<keyfile> is not given and no "
                     "default signature\n(DefZIPKeyFile) is selected in the main Quorvane File "
                     "Signer program.\n");
        return kExitCannotOpenKey;
    }
    FILE* file = std::fopen(keyPath.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(messages, "---ERROR!---\n%s",
                     ("Cannot open signature file:\n" + keyPath +
                      "\nFile does not exist or locked by another program. "
                      "\nIf the file is on a floppy disk or other removable medium, please make "
                      "sure\nthat it is properly inserted into the correct drive and try again.")
                         .c_str());
        return kExitCannotOpenKey;
    }

    // Counts as success until a failure replaces it; the loop's break after a good read relies on
    // that.
    int exitCode = kExitSigned;
    if (givenPassPhrase != nullptr) {
        int result = readKeyFileWithPassPhrase(file, *givenPassPhrase, key);
        // Nobody is there to try again: the run ends at once.
        if (result == kKeyFileWrongPassPhrase) {
            std::fprintf(messages, "Pass phrase is not correct!\n");
            printKeyFileLine(messages, keyPath);
            exitCode = kExitWrongPassPhrase;
        } else if (result != kKeyFileOk) {
            std::fprintf(messages, "Error reading signature file!\n");
            printKeyFileLine(messages, keyPath);
            exitCode = kExitCannotRead;
        }
    } else {
        std::fprintf(messages, "Please enter pass phrase for signature file:\n%s\n",
                     keyPath.c_str());
        for (;;) {
            std::string passPhrase;
            // The end of piped input also arrives as Escaped, so a pipe holding only wrong pass
            // phrases ends the run instead of looping forever.
            if (readPassPhrase(passPhrase, messages) == PromptResult::Escaped) {
                // What was typed before ESC is never handed to the key reader, so it is wiped
                // here.
                wipeText(passPhrase);
                exitCode = kExitUsage;
                break;
            }
            int result = readKeyFileWithPassPhrase(file, passPhrase, key);
            if (result == kKeyFileOk) break;
            // Only a wrong pass phrase is worth another turn; any other failure ends the loop,
            // since new typing would not mend the file.
            if (result == kKeyFileWrongPassPhrase) {
                std::fprintf(messages,
                             "Pass phrase is not correct! Please try again.(Press ESC to exit)\n");
                continue;
            }
            std::fprintf(messages, "Error reading signature file!\n");
            printKeyFileLine(messages, keyPath);
            exitCode = kExitCannotRead;
            break;
        }
    }
    std::fclose(file);
    return exitCode;
}
