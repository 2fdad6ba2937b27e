// Opening key files for the subcommands.
#pragma once

#include <string>

#include "keystore/key_file.h"

namespace testkit {

// readPrivateKeyFile's result for the file under the pass phrase; fails when it cannot be opened.
int readKeyFile(const std::string& path, const std::string& passPhrase, SignatureKey& key);

// The unlocked key; fails with the file's name and the result when it cannot be read.
SignatureKey unlockKeyFile(const std::string& path, const std::string& passPhrase);

}  // namespace testkit
