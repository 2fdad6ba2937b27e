// Unlocking a private key file with a pass phrase, the same way in every program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "keystore/key_file.h"

// Derives the DES key from passPhrase and wipes the pass phrase, reads the key file from the
// start of file, and returns readPrivateKeyFile's result. With derivedKey8 the derived key is
// handed back for reading the file again later (the caller wipes it); otherwise no copy is left.
int readKeyFileWithPassPhrase(FILE* file, std::string& passPhrase, SignatureKey& key,
                              uint8_t* derivedKey8 = nullptr);
