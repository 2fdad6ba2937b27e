// Signing, recovery and the text signatures.
#include "crypto/signature_scheme.h"

#include <cstring>

#include "crypto/byte_order.h"
#include "crypto/iso9796.h"
#include "crypto/loong.h"
#include "crypto/loong_internal.h"
#include "crypto/md5.h"
#include "crypto/wipe.h"
#include "platform/system_info.h"

namespace {

void packWords(const uint8_t bytes[kRepresentativeBytes], uint32_t words[kModulusWords]) {
    for (int k = 0; k < kModulusWords; ++k) words[k] = getLittleEndian(bytes + 4 * k);
}

void unpackWords(const uint32_t words[kModulusWords], uint8_t bytes[kRepresentativeBytes]) {
    for (int k = 0; k < kModulusWords; ++k) putLittleEndian(bytes + 4 * k, words[k]);
}

// x mod the 16-word prime.
void reduceByPrime(const uint32_t prime[kPrimeWords], const uint32_t x[kModulusWords],
                   uint32_t reduced[kPrimeWords]) {
    uint32_t copy[kModulusWords];
    loongcopy(kModulusWords, x, copy);
    loongreduce(kPrimeWords, prime, kModulusWords, copy);
    loongcopy(kPrimeWords, copy, reduced);
    secureWipe(copy, sizeof copy);
}

// r <- r / 2 mod prime for r below the odd prime: (r + prime) / 2 when r is odd. x / 2 mod prime
// is (x mod prime) / 2 mod prime for even x.
void halveModPrime(const uint32_t prime[kPrimeWords], uint32_t r[kPrimeWords]) {
    uint32_t wide[kPrimeWords + 1] = {}, p[kPrimeWords + 1] = {};
    loongcopy(kPrimeWords, r, wide);
    if (wide[0] & 1) {
        loongcopy(kPrimeWords, prime, p);
        loongadd(kPrimeWords + 1, wide, p, wide);
    }
    loongshr1(kPrimeWords + 1, wide);
    loongcopy(kPrimeWords, wide, r);
    secureWipe(wide, sizeof wide);
}

// root (32 words, zero-extended) = reduced^((prime + 1) / 4) mod prime: a square root modulo a
// prime of 3 mod 4 whenever reduced is a square there.
void rootModPrime(const uint32_t prime[kPrimeWords], const uint32_t reduced[kPrimeWords],
                  uint32_t root[kModulusWords]) {
    uint32_t exponent[kPrimeWords];
    loongcopy(kPrimeWords, prime, exponent);
    // prime + 1, carrying as far as needed.
    for (int k = 0; k < kPrimeWords && ++exponent[k] == 0; ++k) {}
    loongshr(kPrimeWords, exponent, 2);
    loongzero(kModulusWords, root);
    loongexpmod(kPrimeWords, prime, reduced, kPrimeWords, exponent, root);
    secureWipe(exponent, sizeof exponent);
}

enum class Residue { Zero, PlusOrMinusOne, Other };

// The kCrtWords-word coefficient modulo an odd 16-word prime.
Residue crtResidue(const uint32_t crt[kCrtWords], const uint32_t prime[kPrimeWords]) {
    uint32_t copy[kCrtWords], plusOne[kPrimeWords];
    loongcopy(kCrtWords, crt, copy);
    loongmod(kPrimeWords, prime, kCrtWords, copy);
    loongcopy(kPrimeWords, copy, plusOne);
    for (int k = 0; k < kPrimeWords && ++plusOne[k] == 0; ++k) {}
    Residue residue =
        loongiszero(kPrimeWords, copy) ? Residue::Zero
        : loongisone(kPrimeWords, copy) || loongcmp(kPrimeWords, plusOne, kPrimeWords, prime) == 0
            ? Residue::PlusOrMinusOne
            : Residue::Other;
    secureWipe(copy, sizeof copy);
    secureWipe(plusOne, sizeof plusOne);
    return residue;
}

// True when the signature recovers exactly the byteCount bytes of message.
bool recoversBlock(const uint32_t modulus[kModulusWords], const uint32_t signature[kModulusWords],
                   int byteCount, const uint8_t* message) {
    int bits = 0;
    uint8_t recovered[kMaxRecoveredBytes] = {};
    bool same = recoverMessage(modulus, signature, bits, recovered) == kRecoverOk &&
                bits == 8 * byteCount &&
                std::memcmp(recovered, message, static_cast<size_t>(byteCount)) == 0;
    secureWipe(recovered, sizeof recovered);
    return same;
}

}  // namespace

bool signatureKeyConsistent(const SignatureKey& key) {
    if ((key.modulus[kModulusWords - 1] & 0x80000000u) == 0) return false;
    if (loongiszero(kPrimeWords, key.primeP) || loongiszero(kPrimeWords, key.primeQ)) return false;
    uint32_t product[2 * kPrimeWords];
    loongmul(kPrimeWords, key.primeP, key.primeQ, product);
    const bool factors = loongcmp(2 * kPrimeWords, product, kModulusWords, key.modulus) == 0;
    secureWipe(product, sizeof product);
    if (!factors) return false;
    // With P Q = N and N of full length, both primes have their top bits set.
    return loongcmp(kCrtWords, key.crtP, kModulusWords, key.modulus) < 0 &&
           loongcmp(kCrtWords, key.crtQ, kModulusWords, key.modulus) < 0 &&
           crtResidue(key.crtP, key.primeP) == Residue::PlusOrMinusOne &&
           crtResidue(key.crtP, key.primeQ) == Residue::Zero &&
           crtResidue(key.crtQ, key.primeP) == Residue::Zero &&
           crtResidue(key.crtQ, key.primeQ) == Residue::PlusOrMinusOne;
}

int signMessage(const SignatureKey& key, int byteCount, const uint8_t* message,
                uint32_t signature[32], const SignatureHooks& hooks) {
    if (byteCount < 1 || byteCount > kMaxRecoveredBytes) return kSignRefused;
    uint8_t representative[kRepresentativeBytes];
    iso9796Encode(message, 8 * byteCount, representative);
    uint32_t x[kModulusWords];
    packWords(representative, x);
    secureWipe(representative, sizeof representative);
    // (x / N) = (x / P)(x / Q), and the two half-size symbols cost less than the whole one.
    uint32_t xp[kPrimeWords], xq[kPrimeWords];
    reduceByPrime(key.primeP, x, xp);
    reduceByPrime(key.primeQ, x, xq);
    int j = loongjacobi(kPrimeWords, xp, key.primeP) * loongjacobi(kPrimeWords, xq, key.primeQ);
    if (j == 0) {
        secureWipe(x, sizeof x);
        secureWipe(xp, sizeof xp);
        secureWipe(xq, sizeof xq);
        return kSignRefused;
    }
    // The representative is 6 mod 16; halving it turns a Jacobi symbol of -1 into +1, since 2 is
    // a non-residue modulo P and a residue modulo Q.
    if (j < 0) {
        loongshr1(kModulusWords, x);
        halveModPrime(key.primeP, xp);
        halveModPrime(key.primeQ, xq);
    }
    uint32_t rootP[kModulusWords], rootQ[kModulusWords];
    rootModPrime(key.primeP, xp, rootP);
    rootModPrime(key.primeQ, xq, rootQ);
    secureWipe(xp, sizeof xp);
    secureWipe(xq, sizeof xq);
    // (rootP crtP + rootQ crtQ) mod N with the roots at their own 16-word length and a single
    // reduction of the sum: the same value as two multiplications modulo N and their sum.
    constexpr int kSumWords = kPrimeWords + kModulusWords + 1;
    uint32_t sum[kSumWords], term[kSumWords];
    loonginternal::mulWords(kPrimeWords, rootP, kModulusWords, key.crtP, sum);
    loonginternal::mulWords(kPrimeWords, rootQ, kModulusWords, key.crtQ, term);
    sum[kSumWords - 1] = term[kSumWords - 1] = 0;
    loongadd(kSumWords, sum, term, sum);
    loongreduce(kModulusWords, key.modulus, kSumWords, sum);
    loongcopy(kModulusWords, sum, signature);
    secureWipe(sum, sizeof sum);
    secureWipe(term, sizeof term);
    secureWipe(x, sizeof x);
    secureWipe(rootP, sizeof rootP);
    secureWipe(rootQ, sizeof rootQ);
    if (hooks.beforeCheck) hooks.beforeCheck(signature);
    if (!recoversBlock(key.modulus, signature, byteCount, message)) {
        secureWipe(signature, kModulusWords * sizeof(uint32_t));
        return kSignFaulty;
    }
    return kSignOk;
}

int recoverMessage(const uint32_t modulus[32], const uint32_t signature[32], int& bitLength,
                   uint8_t message[64]) {
    uint32_t t[kModulusWords];
    loongmulmod(kModulusWords, modulus, signature, signature, t);
    // Only a degenerate modulus leaves t at or above it; it can hold no valid signature.
    const bool belowModulus = loongcmp(kModulusWords, t, kModulusWords, modulus) < 0;
    bool lostBit = false;
    switch (t[0] & 7) {
        case 6: break;
        case 7:
            if (!belowModulus) return kRecoverBadResidue;
            loongsub(kModulusWords, modulus, t, t);
            break;
        case 3:
            lostBit = (t[kModulusWords - 1] >> 31) != 0;
            loongshl1(kModulusWords, t);
            break;
        case 2:
            if (!belowModulus) return kRecoverBadResidue;
            loongsub(kModulusWords, modulus, t, t);
            lostBit = (t[kModulusWords - 1] >> 31) != 0;
            loongshl1(kModulusWords, t);
            break;
        default: return kRecoverBadResidue;
    }
    uint8_t representative[kRepresentativeBytes];
    unpackWords(t, representative);
    int bits = 0;
    uint8_t recovered[kMaxRecoveredBytes] = {};
    int rc = iso9796Recover(representative, recovered, bits);
    // A doubled value of 1025 bits is no 1023-bit representative, whatever its low bits say.
    if (rc == kRecoverOk && lostBit) rc = kRecoverMismatch;
    if (rc != kRecoverOk) return rc;
    std::memcpy(message, recovered, static_cast<size_t>((bits + 7) / 8));
    bitLength = bits;
    return kRecoverOk;
}

void textDigest(const char* text, uint8_t digest[16]) {
    Md5Context context;
    md5Init(&context);
    char piece[1000];
    size_t used = 0;
    auto put = [&](char c) {
        piece[used++] = c;
        if (used == sizeof piece) {
            md5Update(&context, piece, used);
            used = 0;
        }
    };
    bool inRun = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p >= 0x21 && *p <= 0x7E) {
            put(static_cast<char>(*p));
            inRun = false;
        } else if (!inRun) {
            put(' ');
            inRun = true;
        }
    }
    if (!inRun) put(' ');
    md5Update(&context, piece, used);
    md5Final(digest, &context);
}

int signText(const SignatureKey& key, const char* text, uint32_t a, uint32_t b,
             uint32_t signature[32]) {
    uint8_t block[kMessageBlockBytes];
    textDigest(text, block);
    putBigEndian(block + 16, static_cast<uint32_t>(key.validFrom));
    putBigEndian(block + 20, static_cast<uint32_t>(key.validTo));
    putBigEndian(block + 24, a);
    putBigEndian(block + 28, b);
    return signMessage(key, kMessageBlockBytes, block, signature);
}

int verifyText(const uint32_t modulus[32], const int32_t validity[2], const uint32_t signature[32],
               const char* text, uint32_t& outA, uint32_t& outB, int64_t now) {
    uint8_t digest[16];
    textDigest(text, digest);
    uint8_t block[kMaxRecoveredBytes];
    int bits = 0;
    if (recoverMessage(modulus, signature, bits, block) != kRecoverOk) return kTextRecoveryFailed;
    if (bits != 8 * kMessageBlockBytes) return kTextWrongLength;
    if (std::memcmp(block, digest, sizeof digest) != 0) return kTextDigestDiffers;
    if (getBigEndian(block + 16) != static_cast<uint32_t>(validity[0]) ||
        getBigEndian(block + 20) != static_cast<uint32_t>(validity[1]))
        return kTextValidityDiffers;
    outA = getBigEndian(block + 24);
    outB = getBigEndian(block + 28);
    if (now < validity[0]) return kTextSignatureNotYetValid;
    if (now > validity[1]) return kTextSignatureExpired;
    return kTextSignatureValid;
}

int verifyText(const uint32_t modulus[32], const int32_t validity[2], const uint32_t signature[32],
               const char* text, uint32_t& outA, uint32_t& outB) {
    return verifyText(modulus, validity, signature, text, outA, outB, platform::nowSeconds());
}
