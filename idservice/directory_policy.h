// What one directory is: the notary its requests must address and the constants of its
// confirmation numbers.
#pragma once

#include <cstdint>
#include <string>

#include "idserver/id_server_settings.h"

inline constexpr const char* kDefaultNotaryName = "Brantoval Digital Notary";
inline constexpr int kMaxWrongConfirmations = 5;

// When the notary issues a certificate for a confirmed entry: never, at once, or when an operator
// approves it.
enum class IssuePolicy { None, Confirmed, Review };

struct DirectoryPolicy {
    std::string notaryName = kDefaultNotaryName;
    std::string notaryMailbox = kDefaultNotaryMailbox;
    std::string mailFrom = kDefaultIdServerMailbox;  // the sender of the directory's mail
    uint8_t confirmConstant[8] = {};
    int64_t confirmModulus = kDefaultConfirmModulus;
    int64_t confirmResidue = kDefaultConfirmResidue;
    IssuePolicy issue = IssuePolicy::None;

    DirectoryPolicy() { parseConfirmConstant(kDefaultConfirmConstant, confirmConstant); }
};
