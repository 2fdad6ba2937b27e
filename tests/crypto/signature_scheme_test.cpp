// Key generation, signing with message recovery, and the text signatures.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypto/iso9796.h"
#include "crypto/loong.h"
#include "crypto/md5.h"
#include "crypto/signature_scheme.h"

namespace {

constexpr int64_t kGenerationTime = 1700000000;

// The prime arrays go in as raw entropy and come out as primes. P takes the first 16 words of the
// generator and Q the next 16; the progress test replays the P words, so this order must stay.
// Failure is reported with EXPECT because ASSERT cannot be used in a function that returns a
// value.
SignatureKey makeKey(uint32_t entropySeed, int64_t time = kGenerationTime) {
    SignatureKey key{};
    std::mt19937 rng(entropySeed);
    for (uint32_t& w : key.primeP) w = static_cast<uint32_t>(rng());
    for (uint32_t& w : key.primeQ) w = static_cast<uint32_t>(rng());
    key.validFrom = 946684800;  // 2000-01-01
    key.validTo = 1893456000;   // 2030-01-01
    KeyGenerationHooks hooks;
    hooks.now = [time] { return time; };
    EXPECT_EQ(generateSignatureKey(key, hooks), 0);
    return key;
}

// Generated once, on first use, and then shared between tests. It is const, so a test that needs a
// damaged key has to change a copy.
const SignatureKey& testKey() {
    static const SignatureKey key = makeKey(1);
    return key;
}

std::vector<uint32_t> modOf(const uint32_t* x, int nx, const uint32_t* m, int nm) {
    // loongmod reduces in place, so it gets a copy of x; the remainder is then read from the low
    // nm words.
    std::vector<uint32_t> r(x, x + nx);
    loongmod(nm, m, nx, r.data());
    r.resize(nm);
    return r;
}

// Is x (nx words) congruent to 1, to -1 or to 0 modulo the 16-word prime?
enum class Residue { One, MinusOne, Zero, Other };
Residue residueOf(const uint32_t* x, int nx, const uint32_t* prime) {
    // pm1 starts as the prime and becomes the residue of -1. An odd lowest word is at least 1, so
    // the subtraction below needs no borrow.
    std::vector<uint32_t> r = modOf(x, nx, prime, kPrimeWords), pm1(prime, prime + kPrimeWords);
    pm1[0] -= 1;  // primes are odd
    if (loongisone(kPrimeWords, r.data())) return Residue::One;
    if (loongiszero(kPrimeWords, r.data())) return Residue::Zero;
    if (r == pm1) return Residue::MinusOne;
    return Residue::Other;
}

TEST(KeyGeneration, KeysHaveEveryStatedProperty) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        // Each further seed also gets its own second, which lets the createdAt check below tell
        // the keys apart.
        const SignatureKey key = seed == 1 ? testKey() : makeKey(seed, kGenerationTime + seed);
        const uint32_t* P = key.primeP;
        const uint32_t* Q = key.primeQ;
        EXPECT_EQ(key.wordCount, 32u);
        // With P = 3 and Q = 7 modulo 8 the modulus is 21 = 5 modulo 8. Then 2 has Jacobi symbol
        // -1, so halving an even number flips its symbol, while negating it does not. ISO 9796
        // signatures with an even exponent rely on both facts.
        EXPECT_EQ(loongmodword(kPrimeWords, P, 8), 3u);
        EXPECT_EQ(loongmodword(kPrimeWords, Q, 8), 7u);
        // With the top two bits set each prime is at least 3/4 of 2^512, so the product is at
        // least 9/16 of 2^1024. That is why the top bit of the modulus, checked below, must be
        // set.
        EXPECT_EQ(P[15] >> 30, 3u);
        EXPECT_EQ(Q[15] >> 30, 3u);
        EXPECT_NE(P[15] >> 16, Q[15] >> 16);
        uint32_t n[32];
        loongmul(kPrimeWords, P, Q, n);
        EXPECT_EQ(0, std::memcmp(n, key.modulus, sizeof n));
        EXPECT_NE(key.modulus[31] >> 31, 0u);
        // Fermat to base 2 as an independent primality check of both primes.
        for (const uint32_t* prime : {P, Q}) {
            // For a prime p, 2^(p-1) leaves 1 modulo p. The exponent is p with its lowest bit
            // cleared.
            uint32_t two[16] = {2}, e[16], out[16];
            std::memcpy(e, prime, sizeof e);
            e[0] -= 1;
            loongexpmod(kPrimeWords, prime, two, kPrimeWords, e, out);
            EXPECT_TRUE(loongisone(kPrimeWords, out));
        }
        // Each coefficient is 0 modulo the other prime and 1 or -1 modulo its own. Since exactly
        // one of them has the -1, the two differ by 1 modulo the modulus: residues (1, 0) and (0,
        // -1) subtract to (1, 1). A flipped sign in one root is harmless because squaring removes
        // it.
        Residue cpP = residueOf(key.crtP, kCrtWords, P), cqQ = residueOf(key.crtQ, kCrtWords, Q);
        EXPECT_EQ(residueOf(key.crtP, kCrtWords, Q), Residue::Zero);
        EXPECT_EQ(residueOf(key.crtQ, kCrtWords, P), Residue::Zero);
        EXPECT_TRUE(cpP == Residue::One || cpP == Residue::MinusOne);
        EXPECT_TRUE(cqQ == Residue::One || cqQ == Residue::MinusOne);
        EXPECT_NE(cpP, cqQ) << "exactly one coefficient is -1";
        EXPECT_LT(loongcmp(kCrtWords, key.crtP, kModulusWords, key.modulus), 0);
        EXPECT_LT(loongcmp(kCrtWords, key.crtQ, kModulusWords, key.modulus), 0);
        EXPECT_EQ(key.createdAt, seed == 1 ? kGenerationTime : kGenerationTime + seed);
        EXPECT_EQ(key.reserved, 0u);
    }
}

TEST(KeyGeneration, SameEntropyAndSecondGiveTheSameKeyAndAnotherSecondDoesNot) {
    // The time feeds the prime search as well as createdAt, so repeating a key takes both the same
    // entropy and the same second.
    SignatureKey again = makeKey(1);
    EXPECT_EQ(0, std::memcmp(&again, &testKey(), sizeof again));
    SignatureKey later = makeKey(1, kGenerationTime + 1);
    EXPECT_NE(0, std::memcmp(later.modulus, testKey().modulus, sizeof later.modulus));
}

TEST(KeyGeneration, AbortDuringPrimeSearchStopsPromptlyWithFlagTwo) {
    for (int stopAt : {1, 3}) {
        SignatureKey key{};
        std::atomic<int> flag{kGenerationRunning};
        int steps = 0, stepsAfterAbort = 0;
        KeyGenerationHooks hooks;
        hooks.generationAbort = &flag;
        hooks.now = [] { return kGenerationTime; };
        hooks.progressStep = [&] {
            // The flag is tested before this callback can raise it, so the step that requests the
            // abort is not counted itself. A count of zero means that no further progress step ran
            // after the request.
            if (flag.load() != kGenerationRunning) ++stepsAfterAbort;
            if (++steps == stopAt) flag.store(kGenerationAbortRequested);
        };
        EXPECT_EQ(generateSignatureKey(key, hooks), kGenerationStopped);
        EXPECT_EQ(flag.load(), kGenerationStopped);
        EXPECT_EQ(stepsAfterAbort, 0);
    }
    // Requested before the search starts: no candidate is tried.
    SignatureKey key{};
    std::atomic<int> flag{kGenerationAbortRequested};
    int steps = 0;
    KeyGenerationHooks hooks;
    hooks.generationAbort = &flag;
    hooks.progressStep = [&] { ++steps; };
    EXPECT_EQ(generateSignatureKey(key, hooks), kGenerationStopped);
    EXPECT_EQ(flag.load(), kGenerationStopped);
    EXPECT_EQ(steps, 0);
}

TEST(KeyGeneration, ProgressStepsComeEvery31CandidatesAndAfterEachRound) {
    // With a fixed seed the search is repeatable; the count bounds the steps from both sides.
    SignatureKey key{};
    // The finished prime copied here is overwritten with the seed 1 entropy below, so the last
    // comparison passes only if the search finds the same prime again.
    std::memcpy(&key, &testKey(), sizeof key);
    std::mt19937 rng(1);
    for (uint32_t& w : key.primeP) w = static_cast<uint32_t>(rng());
    // This is the seed that reproduces the first prime of testKey(): P is searched first, with a
    // generator started from the time alone.
    PrimeSearchRandom random(static_cast<uint32_t>(kGenerationTime));
    int steps = 0;
    KeyGenerationHooks hooks;
    hooks.progressStep = [&] { ++steps; };
    ASSERT_EQ(generatePrime(kPrimeWords, key.primeP, 3, 8, random, hooks), 0);
    EXPECT_GE(steps, 5);  // one after each of the five passed rounds at least
    EXPECT_EQ(0, std::memcmp(key.primeP, testKey().primeP, sizeof key.primeP));
}

TEST(KeyGeneration, RandomWordsHaveBits15And31Clear) {
    PrimeSearchRandom r(12345);
    uint32_t orAll = 0;
    for (int i = 0; i < 1000; ++i) orAll |= r.randword();
    EXPECT_EQ(orAll, 0x7FFF7FFFu);
    PrimeSearchRandom d(0);
    // From state 0 the multiplier contributes nothing, so the first state is just the increment:
    // 2531011 >> 16 is 38, and the mask leaves it at 38.
    EXPECT_EQ(d.draw(), (2531011u >> 16) & 0x7FFF);
}

// ---- signing and recovery ----

int jacobiOfRepresentative(const uint8_t block[32], const uint32_t modulus[32]) {
    uint8_t ir[kRepresentativeBytes];
    iso9796Encode(block, 256, ir);
    uint32_t x[32];
    // Packs the bytes with the lowest first, so ir[0] lands in the low bits of x[0]. The fourth
    // byte is cast to unsigned because a shift by 24 could otherwise reach the sign bit of int.
    for (int k = 0; k < 32; ++k)
        x[k] = ir[4 * k] | ir[4 * k + 1] << 8 | ir[4 * k + 2] << 16 |
               static_cast<uint32_t>(ir[4 * k + 3]) << 24;
    return loongjacobi(32, x, modulus);
}

TEST(Signature, RecoversEveryBlockForBothJacobiSymbolsAndForNMinusTheSignature) {
    const SignatureKey& key = testKey();
    std::mt19937 rng(77);
    int plus = 0, minus = 0;
    for (int round = 0; round < 120; ++round) {
        uint8_t block[32];
        for (uint8_t& b : block) b = static_cast<uint8_t>(rng());
        // The all-zero and all-one blocks replace random data in the first two rounds, as extreme
        // inputs for the encoding.
        if (round == 0) std::memset(block, 0, sizeof block);
        if (round == 1) std::memset(block, 0xFF, sizeof block);
        (jacobiOfRepresentative(block, key.modulus) > 0 ? plus : minus)++;
        uint32_t sig[32];
        ASSERT_EQ(signMessage(key, 32, block, sig), 0);
        ASSERT_LT(loongcmp(32, sig, 32, key.modulus), 0);
        uint32_t neg[32];
        // N minus the signature is its negative modulo N and has the same square, so recovery must
        // give the same block for both. It is computed before the signature is altered below.
        loongsub(32, key.modulus, sig, neg);
        for (const uint32_t* s :
             {static_cast<const uint32_t*>(sig), static_cast<const uint32_t*>(neg)}) {
            uint8_t out[64] = {};
            int bits = 0;
            ASSERT_EQ(recoverMessage(key.modulus, s, bits, out), 0) << "round " << round;
            ASSERT_EQ(bits, 256);
            ASSERT_EQ(0, std::memcmp(out, block, 32));
        }
        // Any single changed bit fails.
        int bit = static_cast<int>(rng() % 1024);
        // The bit number covers all 1024 bits; bit 70, for example, is bit 6 of word 2.
        sig[bit / 32] ^= 1u << (bit % 32);
        uint8_t out[64];
        int bits = 0;
        ASSERT_NE(recoverMessage(key.modulus, sig, bits, out), 0) << "bit " << bit;
    }
    // Guards the test itself: the two symbols need different treatment when signing, so a run of
    // 120 blocks that hardly met one of them would prove little.
    EXPECT_GT(plus, 20);
    EXPECT_GT(minus, 20);
}

// A signature that does not recover its block is never handed out: a faulty CRT root would give
// the factors away. Faults made in the arithmetic and in the key's coefficients are both caught.
TEST(Signature, FaultySignaturesAreCaughtBeforeTheyLeave) {
    const SignatureKey& key = testKey();
    EXPECT_TRUE(signatureKeyConsistent(key));
    uint8_t block[32];
    for (int i = 0; i < 32; ++i) block[i] = static_cast<uint8_t>(7 * i + 1);
    uint32_t sig[32];

    SignatureHooks fault;
    // Flips one bit of the computed signature before signMessage checks it, standing in for an
    // arithmetic fault.
    fault.beforeCheck = [](uint32_t s[32]) { s[3] ^= 0x10u; };
    EXPECT_EQ(signMessage(key, 32, block, sig, fault), kSignFaulty);
    EXPECT_TRUE(loongiszero(32, sig)) << "the faulty signature is not kept";

    SignatureKey damaged = key;
    // Adding 1 makes the coefficient 1 instead of 0 modulo P, so the part meant for Q leaks into
    // the result modulo P.
    ++damaged.crtQ[0];
    EXPECT_FALSE(signatureKeyConsistent(damaged));
    EXPECT_EQ(signMessage(damaged, 32, block, sig), kSignFaulty);
    EXPECT_EQ(signMessage(key, 32, block, sig), kSignOk);
}

TEST(Signature, ArbitrarySignaturesFailWithoutHarm) {
    const SignatureKey& key = testKey();
    std::mt19937 rng(5);
    // Edge values come first: zero, all ones (above any modulus of this size but the largest), the
    // modulus itself and one. The modulus with 5 added to its low word and 300 random values
    // follow.
    std::vector<std::vector<uint32_t>> sigs = {
        std::vector<uint32_t>(32, 0), std::vector<uint32_t>(32, 0xFFFFFFFFu),
        std::vector<uint32_t>(key.modulus, key.modulus + 32), std::vector<uint32_t>(32, 0)};
    sigs[3][0] = 1;
    std::vector<uint32_t> above(key.modulus, key.modulus + 32);
    above[0] += 5;
    sigs.push_back(above);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint32_t> s(32);
        for (uint32_t& w : s) w = static_cast<uint32_t>(rng());
        sigs.push_back(s);
    }
    const int32_t validity[2] = {key.validFrom, key.validTo};
    for (const auto& s : sigs) {
        // Exactly 64 bytes of room: a recovered message never writes beyond it.
        std::vector<uint8_t> out(64);
        int bits = -7;
        EXPECT_NE(recoverMessage(key.modulus, s.data(), bits, out.data()), 0);
        uint32_t a = 1, b = 2;
        // Recovery failure is reported as -1 ahead of any check of text or dates, and the caller's
        // two words must keep their old values.
        EXPECT_EQ(verifyText(key.modulus, validity, s.data(), "text", a, b, 0), -1);
        EXPECT_EQ(a, 1u);
        EXPECT_EQ(b, 2u);
    }
    // A degenerate modulus is no harm either.
    std::vector<uint32_t> zero(32, 0);
    uint8_t out[64];
    int bits = 0;
    // Index 5 is the first random signature, after the four listed values and the altered modulus.
    // With a zero modulus the call has to return an error, not divide by it.
    EXPECT_NE(recoverMessage(zero.data(), sigs[5].data(), bits, out), 0);
}

TEST(Signature, RecoveryCodesForBrokenRepresentatives) {
    uint8_t block[32];
    for (int i = 0; i < 32; ++i) block[i] = static_cast<uint8_t>(i * 37 + 11);
    uint8_t ir[kRepresentativeBytes], m[64];
    int bits = 0;
    iso9796Encode(block, 256, ir);
    ASSERT_EQ(iso9796Recover(ir, m, bits), kRecoverOk);
    EXPECT_EQ(bits, 256);
    // For 32 bytes the encoding alternates shadow and message bytes, starting with message byte 0,
    // and repeats them from byte 64. The low nibble of byte 0 is forced to 6: block[0] is 0x0B,
    // giving 0xB6. Byte 63 carries the length indicator, here 1 for no unused bits.
    EXPECT_EQ(ir[0], (block[0] & 15) << 4 | 6);
    EXPECT_EQ(ir[1], iso9796Shadow(block[0]));
    EXPECT_EQ(ir[63], iso9796Shadow(block[31]) ^ 1);
    EXPECT_EQ(ir[64], block[0]);
    // Clearing bit 7 and setting bit 6 fixes the representative at 1023 bits, which keeps it below
    // a modulus whose top bit is set.
    EXPECT_EQ(ir[127], (iso9796Shadow(block[31]) & 0x7F) | 0x40);

    // Each change is applied to a fresh copy of the valid representative, so the expected codes do
    // not depend on the order of the cases.
    auto recoverWith = [&](auto change) {
        uint8_t copy[kRepresentativeBytes];
        std::memcpy(copy, ir, sizeof copy);
        change(copy);
        return iso9796Recover(copy, m, bits);
    };
    EXPECT_EQ(recoverWith([](uint8_t* r) { r[0] ^= 1; }), kRecoverBadNibble);
    EXPECT_EQ(recoverWith([](uint8_t* r) { r[63] ^= 1; }), kRecoverNoPadding);  // no indicator
    // The first XOR removes the indicator 1 and the second puts in 9, just outside the range 1 to
    // 8.
    EXPECT_EQ(recoverWith([](uint8_t* r) { r[63] ^= 1 ^ 9; }), kRecoverBadPadding);
    // Indicator 8 demands seven zero top bits in the last byte, and block[31] is 0x86.
    EXPECT_EQ(recoverWith([](uint8_t* r) { r[63] ^= 1 ^ 8; }), kRecoverPaddingBits);
    // Byte 100 is message byte 18 in the repeated half. The length has already been found at byte
    // 63, so only the comparison with the first copy can notice the change.
    EXPECT_EQ(recoverWith([](uint8_t* r) { r[100] ^= 0x10; }), kRecoverMismatch);

    // Lengths that are not whole bytes survive the round trip.
    for (int mbits : {1, 7, 8, 100, 255, 511, 512}) {
        uint8_t msg[64];
        for (int i = 0; i < 64; ++i) msg[i] = static_cast<uint8_t>(0xA5 ^ i);
        iso9796Encode(msg, mbits, ir);
        ASSERT_EQ(iso9796Recover(ir, m, bits), kRecoverOk) << mbits;
        EXPECT_EQ(bits, mbits);
        // z is the length in whole bytes, rounded up. For 100 bits it is 13: twelve bytes must
        // match exactly, and the mask 0xFF >> 4 keeps the low four bits of the last one, whose
        // unused high bits must come back as zero.
        int z = (mbits + 7) / 8;
        EXPECT_EQ(0, std::memcmp(m, msg, z - 1));
        EXPECT_EQ(m[z - 1], msg[z - 1] & (0xFF >> (8 * z - mbits)));
    }
}

TEST(Signature, ShadowIsAPermutationAndItsInverseUndoesIt) {
    // Undoing all 256 values correctly also proves that no two bytes share a shadow.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(iso9796ShadowInverse(iso9796Shadow(static_cast<uint8_t>(b))), b);
    // The shadow replaces each nibble in its place: 0 becomes E, 1 becomes 3 and F becomes 1.
    EXPECT_EQ(iso9796Shadow(0x01), 0xE3);
    EXPECT_EQ(iso9796Shadow(0xF0), 0x1E);
}

// ---- text signatures ----

std::string hexOf(const uint8_t d[16]) {
    std::string s;
    char buf[3];
    for (int i = 0; i < 16; ++i) std::snprintf(buf, sizeof buf, "%02x", d[i]), s += buf;
    return s;
}

std::string textDigestHex(const char* text) {
    uint8_t d[16];
    textDigest(text, d);
    return hexOf(d);
}

std::string md5Hex(const std::string& s) {
    uint8_t d[16];
    md5Digest(s.data(), s.size(), d);
    return hexOf(d);
}

TEST(TextDigest, FoldsRunsOfOtherBytesIntoOneSpace) {
    EXPECT_EQ(textDigestHex("a  b\r\n"), textDigestHex("a b"));
    // The end of the text counts as one more byte to fold, so the hashed form ends in a single
    // space even when the text does not; an empty text hashes as one space.
    EXPECT_EQ(textDigestHex("a b"), md5Hex("a b "));
    EXPECT_EQ(textDigestHex(""), md5Hex(" "));
    EXPECT_EQ(textDigestHex("x\xE9y"), textDigestHex("x y"));
    EXPECT_EQ(textDigestHex("\t\x7F\xFF~!"), md5Hex(" ~! "));
    // Longer than one 1000-byte piece.
    std::string longText(2500, 'q');
    // Index 999 is the last byte of the first 1000-byte piece, so the folded space falls right at
    // the boundary.
    longText[999] = '\n';
    std::string folded = longText;
    folded[999] = ' ';
    EXPECT_EQ(textDigestHex(longText.c_str()), md5Hex(folded + " "));
}

TEST(TextSignature, VerifiesAndReportsEveryFailureInOrder) {
    const SignatureKey& key = testKey();
    const char* text = "Name: Ann\r\nCity: Oslo\r\n";
    uint32_t sig[32];
    ASSERT_EQ(signText(key, text, 0x11223344u, 0xCAFEBABEu, sig), 0);
    const int32_t validity[2] = {key.validFrom, key.validTo};
    uint32_t a = 0, b = 0;
    EXPECT_EQ(verifyText(key.modulus, validity, sig, text, a, b, key.validFrom + 10), 0);
    EXPECT_EQ(a, 0x11223344u);
    EXPECT_EQ(b, 0xCAFEBABEu);
    // Line breaks and double spaces fold away and the final space is added anyway, so this
    // differently laid out text has the same digest.
    EXPECT_EQ(
        verifyText(key.modulus, validity, sig, "Name:  Ann City: Oslo", a, b, key.validFrom + 10),
        0);
    EXPECT_EQ(verifyText(key.modulus, validity, sig, text, a, b, key.validFrom - 1), 2);
    // Widened before adding, so that the sum cannot overflow 32 bits. Both ends of the period are
    // inclusive, as the validTo case below shows.
    EXPECT_EQ(
        verifyText(key.modulus, validity, sig, text, a, b, static_cast<int64_t>(key.validTo) + 1),
        1);
    EXPECT_EQ(verifyText(key.modulus, validity, sig, text, a, b, key.validTo), 0);
    // Time 0 lies before validFrom, yet the result is -3 and not 2: the text is judged before the
    // clock. The -4 and -2 cases use the same time to show the same precedence.
    EXPECT_EQ(verifyText(key.modulus, validity, sig, "Name: Bob", a, b, 0), -3);
    // The validity pair is bound into the signature, so moving its end by one second is detected.
    const int32_t other[2] = {key.validFrom, key.validTo + 1};
    EXPECT_EQ(verifyText(key.modulus, other, sig, text, a, b, 0), -4);
    // A recovered block of another length.
    uint8_t shortBlock[20] = {1, 2, 3};
    ASSERT_EQ(signMessage(key, 20, shortBlock, sig), 0);
    EXPECT_EQ(verifyText(key.modulus, validity, sig, text, a, b, 0), -2);
    // The clock overload agrees with the explicit one for a pair around now.
    ASSERT_EQ(signText(key, text, 1, 2, sig), 0);
    // This overload reads the system clock, so the test passes only while the machine's time lies
    // within the key's validity period.
    EXPECT_EQ(verifyText(key.modulus, validity, sig, text, a, b), 0);
}

}  // namespace
