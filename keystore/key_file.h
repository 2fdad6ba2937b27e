// The files of a signature's key: the private key file (two formats) and the public signature file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "crypto/signature_key.h"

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
// writing, so the file is the same on every platform. Returns kKeyFileOk, or kKeyFileWriteFailed
// when a write fails.
int writePublicSignatureFile(FILE* file, const uint32_t modulus32[kModulusWords],
                             const int32_t validity2[2]);
