// The 32-character signature ID derived from a public key.
#pragma once

#include <cstdint>

inline constexpr int kSignatureIdLength = 32;

// Writes XXXX-XXXX-XXXXX--XXXX-XXXX-XXXXX and a terminating zero into out33.
void signatureIdOf(const uint32_t modulus32[32], const int32_t validity2[2], char out33[33]);
