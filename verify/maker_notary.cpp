/*
 * Fills a trusted list from the file an environment variable names, or from the built-in text when
 * that is unset or empty.
 */
#include "verify/maker_notary.h"

#include <cstdlib>

bool makerNotary(TrustedList& list, std::string& why) {
    list = TrustedList{};
    int badLine = 0;
    const char* file = std::getenv(kMakerNotaryEnvironment);
    const int read = file != nullptr && *file != '\0'
                         ? readTrustedList(file, list, badLine)
                         : readTrustedListText(kMakerNotaryText, list, badLine);
    // A list that reads without error but holds no notary key still fails, with a reason of its
    // own.
    if (read == kTrustedListRead && !list.notaryKeys.empty()) return true;
    why = std::string(file != nullptr ? file : "the built-in maker's notary") +
          (read == kTrustedListCannotOpen ? ": cannot be read"
           : read == kTrustedListBadLine  ? ": line " + std::to_string(badLine) + " is not an entry"
                                          : ": holds no notary key");
    return false;
}
