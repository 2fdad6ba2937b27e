#include "cli/key_unlock.h"

#include <cstdio>

#include "cli/pass_phrase_prompt.h"
#include "crypto/wipe.h"
#include "keystore/key_unlock.h"

namespace {

void wipeText(std::string& text) {
    if (!text.empty()) secureWipe(text.data(), text.size());
    text.clear();
}

}  // namespace

int unlockKeyFile(const std::string& keyPath, std::string* givenPassPhrase, SignatureKey& key) {
    FILE* file = std::fopen(keyPath.c_str(), "rb");
    if (file == nullptr) {
        std::printf("---ERROR!---\n%s",
                    ("Cannot open signature file:\n" + keyPath +
                     "\nFile does not exist or locked by another program. "
                     "\nIf the file is on a floppy disk or other removable medium, please make "
                     "sure\nthat it is properly inserted into the correct drive and try again.")
                        .c_str());
        return kExitCannotOpenKey;
    }

    int exitCode = kExitSigned;
    if (givenPassPhrase != nullptr) {
        int result = readKeyFileWithPassPhrase(file, *givenPassPhrase, key);
        if (result == kKeyFileWrongPassPhrase) {
            std::printf("Pass phrase is not correct! Please try again.(Press ESC to exit)\n");
            exitCode = kExitWrongPassPhrase;
        } else if (result != kKeyFileOk) {
            std::printf("Error reading signature file!\n");
            exitCode = kExitCannotRead;
        }
    } else {
        std::printf("Please enter pass phrase for signature file:\n%s\n", keyPath.c_str());
        for (;;) {
            std::string passPhrase;
            if (readPassPhrase(passPhrase) == PromptResult::Escaped) {
                wipeText(passPhrase);
                exitCode = kExitUsage;
                break;
            }
            int result = readKeyFileWithPassPhrase(file, passPhrase, key);
            if (result == kKeyFileOk) break;
            if (result == kKeyFileWrongPassPhrase) {
                std::printf("Pass phrase is not correct! Please try again.(Press ESC to exit)\n");
                continue;
            }
            std::printf("Error reading signature file!\n");
            exitCode = kExitCannotRead;
            break;
        }
    }
    std::fclose(file);
    return exitCode;
}
