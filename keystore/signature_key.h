// A signature's key record and its two file formats.
#pragma once

#include <cstdint>
#include <cstdio>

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

// Result codes of the key-file readers and writers.
inline constexpr int kKeyFileOk = 0;
inline constexpr int kKeyFileWriteFailed = -1;
inline constexpr int kKeyFileShortRead = -2;
inline constexpr int kKeyFileWrongPassPhrase = -3;

// Sizes of the two private key file formats.
inline constexpr long kPrivateKeyFileSize = 684;         // format 2
inline constexpr long kPrivateKeyFileSizeFormat1 = 676;  // format 1

// Writes the format-2 private key file to a stream opened for binary writing.
// Returns kKeyFileOk, or kKeyFileWriteFailed when a write comes up short.
int writePrivateKeyFile(const SignatureKey& key, const uint8_t desKey8[8], FILE* file);

// Reads either format from a stream opened for binary reading.
// Returns kKeyFileOk, kKeyFileShortRead, or kKeyFileWrongPassPhrase when the decrypted modulus
// differs from the clear one or the secret part does not fit it (primes, CRT coefficients). The
// record is wiped on failure.
int readPrivateKeyFile(SignatureKey& key, const uint8_t desKey8[8], FILE* file);

// Reads only the clear modulus and validity pair (validity2[0] = from, [1] = to).
// Returns kKeyFileOk or kKeyFileShortRead.
int readPublicKeyPart(FILE* file, uint32_t modulus32[kModulusWords], int32_t validity2[2]);

// Writes the public signature file text with CR LF line ends to a stream opened for binary
// writing, so the file is the same on every platform. Returns 0, or -1 when a write fails.
int writePublicSignatureFile(FILE* file, const uint32_t modulus32[kModulusWords],
                             const int32_t validity2[2]);

// Overwrites the record with zeros in a way the compiler keeps.
void wipeSignatureKey(SignatureKey& key);
