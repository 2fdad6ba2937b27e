/*
 * Finds a key pair from given entropy and a seed, with GMP doing the arithmetic. searchPrime steps
 * a candidate through random additions until it passes the residue test, the sieve and the
 * Miller-Rabin rounds, and gmpGenerateSignatureKey calls it for P and then Q before deriving the
 * modulus and the CRT coefficients. One random stream serves candidates and bases alike, so the
 * number and order of the draws decide which primes come out; an added, dropped or moved draw
 * changes the key.
 */
#include "bench/arith/gmp_key_search.h"

#include <gmp.h>

#include <cstring>
#include <vector>

#include "crypto/signature_scheme.h"

namespace {

constexpr int kWords = kPrimeWords;
constexpr int kRounds = 5;

// The primes from 2 to 1999, as the sieve of the search uses them.
const std::vector<unsigned long>& smallPrimes() {
    static const std::vector<unsigned long> primes = [] {
        std::vector<unsigned long> p;
        for (unsigned long c = 2; c < 2000; ++c) {
            bool prime = true;
            for (unsigned long d = 2; d * d <= c; ++d)
                if (c % d == 0) prime = false;
            if (prime) p.push_back(c);
        }
        return p;
    }();
    return primes;
}

void toMpz(mpz_t z, const uint32_t* words, int n) {
    mpz_import(z, static_cast<size_t>(n), -1, sizeof(uint32_t), 0, 0, words);
}

void fromMpz(const mpz_t z, uint32_t* words, int n) {
    // Export writes only the words the value needs, so the high ones must be zero beforehand.
    std::memset(words, 0, sizeof(uint32_t) * static_cast<size_t>(n));
    mpz_export(words, nullptr, -1, sizeof(uint32_t), 0, 0, z);
}

// One round with a base of n random words, as the search draws them.
bool passesRound(const mpz_t x, const mpz_t xMinusOne, const mpz_t d, unsigned long s,
                 PrimeSearchRandom& random, mpz_t base, mpz_t y) {
    uint32_t words[kWords];
    // Always draws a full base, which keeps the stream in step.
    for (uint32_t& w : words) w = random.randword();
    toMpz(base, words, kWords);
    mpz_powm(y, base, d, x);
    if (mpz_cmp_ui(y, 1) == 0 || mpz_cmp(y, xMinusOne) == 0) return true;
    for (unsigned long i = 1; i < s; ++i) {
        mpz_mul(y, y, y);
        mpz_mod(y, y, x);
        // Reaching 1 without passing x - 1 shows a square root of 1 other than 1 and -1, so x is
        // composite.
        if (mpz_cmp_ui(y, 1) == 0) return false;
        if (mpz_cmp(y, xMinusOne) == 0) return true;
    }
    return false;
}

void searchPrime(uint32_t* x, uint32_t residue, PrimeSearchRandom& random) {
    mpz_t z, zMinusOne, d, base, y;
    mpz_inits(z, zMinusOne, d, base, y, nullptr);
    for (;;) {
        // Adds to the words already there, so the caller's entropy goes into every candidate.
        for (int k = 0; k < kWords; ++k) x[k] += random.draw();
        x[kWords - 1] |= 0xC0000000u;
        x[0] |= 1;
        // Rejected only after its draws are spent.
        if ((x[0] & 7) != residue) continue;
        toMpz(z, x, kWords);
        bool divisible = false;
        for (unsigned long p : smallPrimes()) {
            if (mpz_fdiv_ui(z, p) == 0) {
                divisible = true;
                break;
            }
        }
        if (divisible) continue;
        mpz_sub_ui(zMinusOne, z, 1);
        // Splits z - 1 into d * 2^s with d odd. The residues used here, 3 and 7 modulo 8, give s =
        // 1, as 7 - 1 = 2 * 3.
        unsigned long s = mpz_scan1(zMinusOne, 0);
        mpz_tdiv_q_2exp(d, zMinusOne, s);
        int passed = 0;
        while (passed < kRounds && passesRound(z, zMinusOne, d, s, random, base, y)) ++passed;
        if (passed == kRounds) break;
    }
    mpz_clears(z, zMinusOne, d, base, y, nullptr);
}

}  // namespace

void gmpGenerateSignatureKey(SignatureKey& key, uint32_t seed) {
    PrimeSearchRandom random(seed);
    key.wordCount = kModulusWords;
    std::memset(key.crtP, 0, sizeof key.crtP);
    std::memset(key.crtQ, 0, sizeof key.crtQ);
    uint32_t* P = key.primeP;
    uint32_t* Q = key.primeQ;
    mpz_t p, q, n, large, small, inverse, crtSmall, crtLarge;
    mpz_inits(p, q, n, large, small, inverse, crtSmall, crtLarge, nullptr);
    for (;;) {
        searchPrime(P, 3, random);
        // Q is searched again, from where it stands, until its top 16 bits differ from P's. The
        // top words then differ too, so comparing them alone tells the larger prime.
        do {
            searchPrime(Q, 7, random);
        } while ((P[kWords - 1] >> 16) == (Q[kWords - 1] >> 16));
        toMpz(p, P, kWords);
        toMpz(q, Q, kWords);
        mpz_mul(n, p, q);
        const bool qLarger = Q[kWords - 1] > P[kWords - 1];
        mpz_set(large, qLarger ? q : p);
        mpz_set(small, qLarger ? p : q);
        // L a = 1 modulo S with 0 <= a < S: the coefficient of S is L a, that of L is L a - 1.
        if (mpz_invert(inverse, large, small) == 0) continue;
        mpz_mul(crtSmall, large, inverse);
        mpz_sub_ui(crtLarge, crtSmall, 1);
        fromMpz(n, key.modulus, kModulusWords);
        // With L = 7 and S = 3, a is 1 and the coefficients are 7 and 6. Each goes to the field of
        // its own prime, so the smaller prime gets L a.
        fromMpz(crtSmall, qLarger ? key.crtP : key.crtQ, kCrtWords);
        fromMpz(crtLarge, qLarger ? key.crtQ : key.crtP, kCrtWords);
        break;
    }
    mpz_clears(p, q, n, large, small, inverse, crtSmall, crtLarge, nullptr);
}
