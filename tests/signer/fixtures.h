// Signature files for the window tests: key files named by their ID, damaged ones, settings.
#pragma once

#include <cstdint>
#include <string>

#include "keystore/key_file.h"
#include "signer/app_settings.h"

// Writes a format-2 key file protected by passPhrase into folder, named by its signature ID, and
// returns the ID. seed varies the modulus.
std::string writeTestKey(const std::string& folder, uint32_t seed,
                         const std::string& passPhrase = "secret", int32_t validFrom = 946684800,
                         int32_t validTo = 1893456000);
// The key record writeTestKey stores for seed.
SignatureKey testKeyRecord(uint32_t seed, int32_t validFrom, int32_t validTo);

// Settings of a signer whose folders all lie in root, with nothing stored yet.
AppSettings testSettings(const std::string& root);

// Path with '|' for the platform's separator.
std::string p(std::string path);

// Removes the windowed signer's settings key so a test starts from an empty registry.
void clearSignerSettings();
