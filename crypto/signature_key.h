// A signature's key record: the two primes, their CRT coefficients and the modulus, with the
// validity of the signature.
#pragma once

#include <cstdint>

#include "crypto/wipe.h"

inline constexpr int kModulusWords = 32;
inline constexpr int kPrimeWords = 16;
inline constexpr int kCrtWords = 34;

struct SignatureKey {
    uint32_t wordCount;            // words in the modulus: 32
    uint32_t primeP[kPrimeWords];  // P mod 8 = 3
    uint32_t primeQ[kPrimeWords];  // Q mod 8 = 7
    uint32_t crtP[kCrtWords];      // multiplies the root modulo P; a multiple of Q below N
    uint32_t crtQ[kCrtWords];      // multiplies the root modulo Q; a multiple of P below N
    uint32_t modulus[kModulusWords];
    int32_t validFrom;  // seconds since 1970-01-01 00:00 UTC
    int32_t validTo;
    int32_t createdAt;  // 0 when read from a format-1 file
    uint32_t reserved;  // always 0
};
static_assert(sizeof(SignatureKey) == 137 * 4, "the record is 137 words");

// Overwrites the record with zeros in a way the compiler keeps.
inline void wipeSignatureKey(SignatureKey& key) { secureWipe(&key, sizeof key); }
