// Key-pair generation: two 512-bit primes from caller entropy and the CRT coefficients.
#include <array>
#include <vector>

#include "crypto/loong.h"
#include "crypto/signature_scheme.h"
#include "crypto/wipe.h"
#include "platform/system_info.h"

namespace {

constexpr int kSmallPrimeCount = 303;
constexpr int kMillerRabinRounds = 5;
constexpr int kCandidatesPerStep = 31;
constexpr int kMaxSearchWords = 64;

// The primes from 2 to 1999.
constexpr std::array<uint32_t, kSmallPrimeCount> kSmallPrimes = [] {
    std::array<uint32_t, kSmallPrimeCount> primes{};
    int count = 0;
    for (uint32_t c = 2; c < 2000; ++c) {
        bool prime = true;
        for (uint32_t d = 2; d * d <= c; ++d)
            if (c % d == 0) prime = false;
        if (prime) primes[count++] = c;
    }
    return primes;
}();
// A count set too high would leave zeros at the end of the table, and loongmodword would then
// divide by zero.
static_assert(kSmallPrimes[kSmallPrimeCount - 1] == 1999);

int64_t currentTime(const KeyGenerationHooks& hooks) {
    return hooks.now ? hooks.now() : platform::nowSeconds();
}

// Without a flag the search cannot be stopped. Any value other than kGenerationRunning counts as a
// request, and storing kGenerationStopped tells the requester that it was seen.
bool stopRequested(const KeyGenerationHooks& hooks) {
    if (!hooks.generationAbort || hooks.generationAbort->load() == kGenerationRunning) return false;
    hooks.generationAbort->store(kGenerationStopped);
    return true;
}

void progress(const KeyGenerationHooks& hooks) {
    if (hooks.progressStep) hooks.progressStep();
}

// A candidate can't be one of these primes itself, because generatePrime sets its top bits first.
bool divisibleBySmallPrime(int n, const uint32_t* x) {
    for (uint32_t p : kSmallPrimes)
        if (loongmodword(n, x, p) == 0) return true;
    return false;
}

// One Miller-Rabin round with a base of random words (below x, whose top bit is set).
bool passesRound(int n, const uint32_t* x, const uint32_t* xMinusOne, const uint32_t* d, int s,
                 PrimeSearchRandom& random) {
    uint32_t base[kMaxSearchWords], y[kMaxSearchWords];
    for (int k = 0; k < n; ++k) base[k] = random.randword();
    // loongoddpart moved d down by s bits, so its top s / 32 words are zero and can be left out of
    // the exponent.
    loongexpmod(n, x, base, n - s / 32, d, y);
    if (loongisone(n, y) || loongcmp(n, y, n, xMinusOne) == 0) return true;
    for (int i = 1; i < s; ++i) {
        loongmulmod(n, x, y, y, y);
        // Reaching 1 by squaring something other than 1 or x - 1 proves x composite. For the
        // residues 3 and 7 modulo 8 used below, x - 1 has a single factor of two, so s is 1 and
        // this loop does not run.
        if (loongisone(n, y)) return false;
        if (loongcmp(n, y, n, xMinusOne) == 0) return true;
    }
    return false;
}

}  // namespace

uint32_t PrimeSearchRandom::draw() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
}

uint32_t PrimeSearchRandom::randword() {
    // A separate statement fixes which draw becomes the high half; within one expression the order
    // would be unspecified. Each draw has 15 bits, so bits 31 and 15 of the result are zero, which
    // keeps a Miller-Rabin base below x.
    uint32_t high = draw();
    return high << 16 | draw();
}

// Searches onward from the words already in x, so the caller must fill them beforehand. A width
// outside 1 to 64 returns the same code as a stop.
int generatePrime(int n, uint32_t* x, uint32_t residue, uint32_t modulus, PrimeSearchRandom& random,
                  const KeyGenerationHooks& hooks) {
    if (n < 1 || n > kMaxSearchWords) return kGenerationStopped;
    int candidates = 0, reported = 0;
    uint32_t xMinusOne[kMaxSearchWords], d[kMaxSearchWords];
    for (;;) {
        if (stopRequested(hooks)) return kGenerationStopped;
        if (++candidates - reported >= kCandidatesPerStep) {
            progress(hooks);
            reported = candidates;
        }
        // Each word moves by its own draw and wraps without a carry into the next. A rejected
        // candidate is the start of the next one.
        for (int k = 0; k < n; ++k) x[k] += random.draw();
        // With the top two bits set, each prime is at least 3/4 of its range, so a product of two
        // is at least 9/16 of the double range. The modulus therefore has its top bit set, as
        // loongreduce requires.
        x[n - 1] |= 0xC0000000u;
        x[0] |= 1;
        if (loongmodword(n, x, modulus) != residue) continue;
        if (divisibleBySmallPrime(n, x)) continue;
        loongcopy(n, x, xMinusOne);
        xMinusOne[0] -= 1;  // x is odd
        loongcopy(n, xMinusOne, d);
        int s = loongoddpart(n, d);
        int passed = 0;
        // The first failed round sends the search to the next candidate; only five passes in a row
        // accept x.
        while (passed < kMillerRabinRounds && passesRound(n, x, xMinusOne, d, s, random)) {
            ++passed;
            if (stopRequested(hooks)) return kGenerationStopped;
            progress(hooks);
        }
        if (passed == kMillerRabinRounds) return kGenerationDone;
    }
}

// Builds the primes, their product and the CRT coefficients in key. A stop returns early with the
// key partly filled, so its contents count only after a return of 0.
int generateSignatureKey(SignatureKey& key, const KeyGenerationHooks& hooks) {
    PrimeSearchRandom random(static_cast<uint32_t>(currentTime(hooks)));
    key.wordCount = kModulusWords;
    loongzero(kCrtWords, key.crtP);
    loongzero(kCrtWords, key.crtQ);
    loongzero(kModulusWords, key.modulus);
    uint32_t* P = key.primeP;
    uint32_t* Q = key.primeQ;
    for (;;) {
        if (generatePrime(kPrimeWords, P, 3, 8, random, hooks) != kGenerationDone)
            return kGenerationStopped;
        // Q is searched again, onward from its last value, until its top 16 bits differ from those
        // of P. This keeps the primes apart and lets their top words alone decide which is larger.
        do {
            if (generatePrime(kPrimeWords, Q, 7, 8, random, hooks) != kGenerationDone)
                return kGenerationStopped;
        } while ((P[kPrimeWords - 1] >> 16) == (Q[kPrimeWords - 1] >> 16));
        loongmul(kPrimeWords, P, Q, key.modulus);

        // L a - S b = 1 for the larger prime L and the smaller S, on copies with a guard word.
        const bool qLarger = Q[kPrimeWords - 1] > P[kPrimeWords - 1];
        constexpr int n = kPrimeWords + 1;
        uint32_t p17[n] = {}, q17[n] = {}, large[n] = {}, small[n] = {}, a[n], b[n], g[n];
        loongcopy(kPrimeWords, P, p17);
        loongcopy(kPrimeWords, Q, q17);
        loongcopy(n, qLarger ? q17 : p17, large);
        loongcopy(n, qLarger ? p17 : q17, small);
        // Passing the larger prime first means loongbezout has nothing to exchange, so a belongs
        // to the larger prime and b to the smaller.
        loongbezout(n, large, small, a, b, g);
        bool coprime = loongisone(n, g);
        if (coprime) {
            // L a is 1 modulo S and 0 modulo L; S b is -1 modulo L and 0 modulo S.
            uint32_t* forSmall = qLarger ? key.crtP : key.crtQ;
            uint32_t* forLarge = qLarger ? key.crtQ : key.crtP;
            // With P = 3 and Q = 7, 7 * 1 - 3 * 2 = 1 gives crtP = 7 and crtQ = 6. The coefficient
            // of the larger prime is thus -1 modulo that prime, not 1. Each product fills 2n
            // words, the guard words included.
            loongmul(n, qLarger ? q17 : p17, a, forSmall);
            loongmul(n, qLarger ? p17 : q17, b, forLarge);
            loongreduce(kModulusWords, key.modulus, kCrtWords, key.crtP);
            loongreduce(kModulusWords, key.modulus, kCrtWords, key.crtQ);
        }
        // The copies are wiped before either leaving the loop or trying new primes. The stop
        // returns above come before they exist.
        secureWipe(p17, sizeof p17);
        secureWipe(q17, sizeof q17);
        secureWipe(large, sizeof large);
        secureWipe(small, sizeof small);
        secureWipe(a, sizeof a);
        secureWipe(b, sizeof b);
        if (coprime) break;
    }
    // The clock is read a second time, so this is when the search ended, not the seed.
    key.createdAt = static_cast<int32_t>(currentTime(hooks));
    key.reserved = 0;
    return 0;
}
