// The notary's key, given to the service at start: a key file and its pass phrase in a file that
// only the service's user may read, so the phrase never stands on a command line.
#pragma once

#include <string>

#include "crypto/signature_key.h"

// Reads the pass phrase (the first line of passFile) and unlocks keyFile with it. False with the
// reason in error when the pass file can be read by its group or others, when either file cannot
// be read, or when the phrase is wrong. The phrase is wiped before returning.
bool loadNotaryKey(const std::string& keyFile, const std::string& passFile, SignatureKey& key,
                   std::string& error);
