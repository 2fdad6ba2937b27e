// Finding and unlocking the console signer's key file.
#pragma once

#include <cstdio>
#include <string>

#include "keystore/key_file.h"

// Exit codes of the console signer.
inline constexpr int kExitSigned = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitCannotOpenKey = 2;
inline constexpr int kExitWrongPassPhrase = 3;
inline constexpr int kExitCannotRead = 4;
inline constexpr int kExitSigningFailed = 5;

// Opens the key file and reads it with the given pass phrase (or, when none is given, with pass
// phrases read from the console until one fits or the user presses ESC). Prints the messages of
// each failure. Returns kExitSigned with the key filled in, or the exit code to end with.
// The pass phrase is overwritten once the key is derived from it. The messages, the prompt and its
// echo go to messages. An empty keyPath is reported as no key named (kExitCannotOpenKey).
int unlockKeyFile(const std::string& keyPath, std::string* givenPassPhrase, SignatureKey& key,
                  FILE* messages = stdout);
