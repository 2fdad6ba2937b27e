// The Rabin-Williams signature with ISO/IEC 9796-1 message recovery, key-pair generation and
// the text signatures built on them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "crypto/signature_key.h"

inline constexpr int kMessageBlockBytes = 32;

// Results of generateSignatureKey and generatePrime.
inline constexpr int kGenerationDone = 0;
// kGenerationStopped (below): stopped through generationAbort.

// generationAbort values.
inline constexpr int kGenerationRunning = 0;
inline constexpr int kGenerationAbortRequested = 1;
inline constexpr int kGenerationStopped = 2;
inline constexpr int kGenerationWorkerFinished = 3;

// What the generator shares with the window that runs it.
struct KeyGenerationHooks {
    // Polled for non-zero; set to kGenerationStopped when it stops.
    std::atomic<int>* generationAbort = nullptr;
    std::function<void()> progressStep;  // one step of the 0..100 progress bar
    std::function<int64_t()> now;        // seconds since 1970; empty: the system clock
};

// On entry primeP and primeQ hold 16 + 16 words of entropy and validFrom/validTo are set.
// Returns kGenerationDone with the key filled, or kGenerationStopped when stopped through
// generationAbort.
int generateSignatureKey(SignatureKey& key, const KeyGenerationHooks& hooks);

// The 15-bit pseudo-random generator of the prime search; generateSignatureKey seeds it with the
// current time in seconds.
struct PrimeSearchRandom {
    explicit PrimeSearchRandom(uint32_t seed) : state(seed) {}
    uint32_t draw();      // 15 bits
    uint32_t randword();  // (draw << 16) | draw, first draw high: bits 15 and 31 are always 0
    uint32_t state;
};

// Searches the n-word x (n <= 64) for a probable prime with x mod modulus = residue; each new
// candidate is the previous one plus fresh draws. Returns kGenerationDone, or kGenerationStopped
// when stopped through generationAbort (which it then sets to kGenerationStopped).
int generatePrime(int n, uint32_t* x, uint32_t residue, uint32_t modulus, PrimeSearchRandom& random,
                  const KeyGenerationHooks& hooks);

// Results of signMessage.
inline constexpr int kSignOk = 0;
inline constexpr int kSignRefused = -1;  // the representative has Jacobi symbol 0 modulo N
inline constexpr int kSignFaulty = -2;   // the signature does not recover the block

// Signs a byteCount-byte block (always 32). Every signature is recovered under the modulus and
// compared with the block before it is handed out: a faulty square root combined by the CRT would
// reveal a prime factor of the modulus. On a failure the signature is zeroed.
// What a caller may add to a signing: tests make the arithmetic fail through it.
struct SignatureHooks {
    // Called with each signature before its check.
    std::function<void(uint32_t signature[32])> beforeCheck;
};

int signMessage(const SignatureKey& key, int byteCount, const uint8_t* message,
                uint32_t signature[32], const SignatureHooks& hooks = {});

// True when the key's secret part fits its modulus: primeP times primeQ is the modulus (with its
// top bit set), crtP is ±1 modulo P and 0 modulo Q, crtQ is 0 modulo P and ±1 modulo Q, and both
// lie below the modulus.
bool signatureKeyConsistent(const SignatureKey& key);

// Recovers the signed block: 0 with the block in message (up to 64 bytes) and its length in bits;
// 10 for an impossible residue class of the square; 21-26 when the redundancy checks fail.
int recoverMessage(const uint32_t modulus[32], const uint32_t signature[32], int& bitLength,
                   uint8_t message[64]);

// MD5 of a zero-terminated text after whitespace folding.
void textDigest(const char* text, uint8_t digest[16]);

// Signs textDigest(text) with the key's validity and the caller words a and b.
int signText(const SignatureKey& key, const char* text, uint32_t a, uint32_t b,
             uint32_t signature[32]);

// Results of verifyText. The three of 0 and above are good signatures; the validity is judged at
// the time given.
inline constexpr int kTextSignatureValid = 0;
inline constexpr int kTextSignatureExpired = 1;      // after validity[1]
inline constexpr int kTextSignatureNotYetValid = 2;  // before validity[0]
inline constexpr int kTextRecoveryFailed = -1;
inline constexpr int kTextWrongLength = -2;  // the block is not 256 bits
inline constexpr int kTextDigestDiffers = -3;
inline constexpr int kTextValidityDiffers = -4;

// Checks a text signature; on a good one stores A and B and returns kTextSignatureValid,
// kTextSignatureExpired or kTextSignatureNotYetValid, judged at now (seconds since 1970; the
// overload without it takes the system clock). Otherwise one of the negative codes above.
int verifyText(const uint32_t modulus[32], const int32_t validity[2], const uint32_t signature[32],
               const char* text, uint32_t& outA, uint32_t& outB);
int verifyText(const uint32_t modulus[32], const int32_t validity[2], const uint32_t signature[32],
               const char* text, uint32_t& outA, uint32_t& outB, int64_t now);
