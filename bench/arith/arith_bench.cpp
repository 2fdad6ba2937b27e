// The arithmetic and the signature scheme, each beside its anchor in the same run:
// loongexpmod (16-word modulus and exponent) beside GMP's mpz_powm, signMessage beside OpenSSL's
// RSA-1024 private-key operation, key generation over many entropy pools beside OpenSSL's RSA-1024
// key generation (medians of one run per pool).
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <openssl/bn.h>
#include <openssl/rsa.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/arith/gmp_key_search.h"
#include "crypto/loong.h"
#include "crypto/signature_scheme.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// 16 words of 32 bits make 512 bits, the size of one prime of a 1024-bit modulus.
constexpr int kWords = 16;
// The number of repetitions of each key generation benchmark; being odd, it makes the median the
// time of one actual run.
constexpr int kPools = 25;

struct ExpOperands {
    uint32_t m[kWords], base[kWords], e[kWords];
};

// Built once from a fixed seed, so that both exponentiation benchmarks work on the same numbers.
const ExpOperands& expOperands() {
    static const ExpOperands ops = [] {
        ExpOperands o;
        std::mt19937 rng(99);
        for (int k = 0; k < kWords; ++k) {
            o.m[k] = static_cast<uint32_t>(rng());
            o.base[k] = static_cast<uint32_t>(rng());
            o.e[k] = static_cast<uint32_t>(rng());
        }
        // Word 15 is the most significant. The modulus becomes odd and at least 3 * 2^510, the
        // base stays below 2^510 and so below the modulus, and the exponent has its full 512 bits.
        o.m[kWords - 1] |= 0xC0000000u;
        o.m[0] |= 1;
        o.base[kWords - 1] &= 0x3FFFFFFFu;
        o.e[kWords - 1] |= 0x80000000u;
        return o;
    }();
    return ops;
}

// The -1 says that the least significant word comes first; the zeros after the word size mean
// native byte order and no unused bits.
void toMpz(mpz_t z, const uint32_t* words, int n) {
    mpz_import(z, static_cast<size_t>(n), -1, sizeof(uint32_t), 0, 0, words);
}

void ExpModOurs(benchmark::State& state) {
    const ExpOperands& o = expOperands();
    uint32_t out[kWords];
    for (auto _ : state) {
        // DoNotOptimize counts the result as used; otherwise the compiler might drop the work
        // being timed.
        loongexpmod(kWords, o.m, o.base, kWords, o.e, out);
        benchmark::DoNotOptimize(out);
    }
}

void ExpModGmp(benchmark::State& state) {
    const ExpOperands& o = expOperands();
    mpz_t m, b, e, r;
    mpz_inits(m, b, e, r, nullptr);
    // Converted ahead of the loop, so that only mpz_powm is timed.
    toMpz(m, o.m, kWords);
    toMpz(b, o.base, kWords);
    toMpz(e, o.e, kWords);
    for (auto _ : state) {
        mpz_powm(r, b, e, m);
        benchmark::DoNotOptimize(r);
    }
    // Same result, so both compute the same thing.
    uint32_t ours[kWords], theirs[kWords] = {};
    loongexpmod(kWords, o.m, o.base, kWords, o.e, ours);
    // The export writes only the words that r needs, so the zeros set above stand for missing high
    // words in the comparison.
    mpz_export(theirs, nullptr, -1, sizeof(uint32_t), 0, 0, r);
    if (std::memcmp(ours, theirs, sizeof ours) != 0) state.SkipWithError("results differ");
    mpz_clears(m, b, e, r, nullptr);
}

// The same pool number gives the same entropy each time, which lets two searches start alike. The
// validity limits enclose the fixed times used in this benchmark.
SignatureKey keyFromPool(int pool) {
    SignatureKey key{};
    std::mt19937 rng(1000 + pool);
    for (uint32_t& w : key.primeP) w = static_cast<uint32_t>(rng());
    for (uint32_t& w : key.primeQ) w = static_cast<uint32_t>(rng());
    key.validFrom = 946684800;
    key.validTo = 1893456000;
    return key;
}

// The search takes its seed from the clock, so a fixed one makes the key depend on the pool and t
// alone.
KeyGenerationHooks fixedTime(int64_t t) {
    KeyGenerationHooks hooks;
    hooks.now = [t] { return t; };
    return hooks;
}

void SignOurs(benchmark::State& state) {
    SignatureKey key = keyFromPool(0);
    // Done before the loop, so the figure holds signing only.
    generateSignatureKey(key, fixedTime(1700000000));
    uint8_t block[32];
    uint32_t sig[32];
    int i = 0;
    for (auto _ : state) {
        // Changes the block on each pass: its first byte is 0, then 31, then 62, cut to eight
        // bits.
        for (int k = 0; k < 32; ++k) block[k] = static_cast<uint8_t>(i * 31 + k);
        ++i;
        signMessage(key, 32, block, sig);
        benchmark::DoNotOptimize(sig);
    }
}

// The caller frees the key. The exponent can be freed here because the key keeps its own copy.
RSA* openSslKey() {
    RSA* rsa = RSA_new();
    BIGNUM* e = BN_new();
    BN_set_word(e, 65537);
    RSA_generate_key_ex(rsa, 1024, e, nullptr);
    BN_free(e);
    return rsa;
}

void SignOpenSsl(benchmark::State& state) {
    RSA* rsa = openSslKey();
    unsigned char in[128], out[128];
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < 128; ++k) in[k] = static_cast<unsigned char>(i * 31 + k);
        in[0] = 0;  // below the modulus
        ++i;
        // Without padding the input must be exactly as long as the modulus, 128 bytes for 1024
        // bits.
        RSA_private_encrypt(128, in, out, rsa, RSA_NO_PADDING);
        benchmark::DoNotOptimize(out);
    }
    RSA_free(rsa);
}

// One generation per repetition, each from the next entropy pool and second.
void KeyGenOurs(benchmark::State& state) {
    // Static because each repetition calls the function anew; a plain local would give pool 0
    // every time.
    static int pool = 0;
    for (auto _ : state) {
        SignatureKey key = keyFromPool(pool);
        generateSignatureKey(key, fixedTime(1700000000 + pool));
        ++pool;
        benchmark::DoNotOptimize(key);
    }
}

// The same pools and seconds through the GMP search; each key must be the one ours finds.
void KeyGenGmp(benchmark::State& state) {
    // A count of its own that also starts at 0, so repetition n meets the same pool here as in
    // KeyGenOurs.
    static int pool = 0;
    for (auto _ : state) {
        SignatureKey key = keyFromPool(pool);
        gmpGenerateSignatureKey(key, static_cast<uint32_t>(1700000000 + pool));
        benchmark::DoNotOptimize(key);
        // The check runs a whole second key generation, which must not count in the GMP time.
        state.PauseTiming();
        // Starts from fresh entropy, since the search has overwritten the primes of key in place.
        SignatureKey ours = keyFromPool(pool);
        generateSignatureKey(ours, fixedTime(1700000000 + pool));
        if (std::memcmp(ours.primeP, key.primeP, sizeof key.primeP) != 0 ||
            std::memcmp(ours.primeQ, key.primeQ, sizeof key.primeQ) != 0 ||
            std::memcmp(ours.modulus, key.modulus, sizeof key.modulus) != 0 ||
            std::memcmp(ours.crtP, key.crtP, sizeof key.crtP) != 0 ||
            std::memcmp(ours.crtQ, key.crtQ, sizeof key.crtQ) != 0) {
            state.SkipWithError("the GMP search found another key");
        }
        state.ResumeTiming();
        ++pool;
    }
}

// Freeing the key is inside the timed loop too.
void KeyGenOpenSsl(benchmark::State& state) {
    for (auto _ : state) {
        RSA* rsa = openSslKey();
        benchmark::DoNotOptimize(rsa);
        RSA_free(rsa);
    }
}

}  // namespace

BENCHMARK(ExpModOurs)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(ExpModGmp)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(SignOurs)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(SignOpenSsl)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
// One key per repetition, and only the aggregates are printed, so the median is taken over the
// pools.
BENCHMARK(KeyGenOurs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kPools)
    ->ReportAggregatesOnly(true);
BENCHMARK(KeyGenGmp)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kPools)
    ->ReportAggregatesOnly(true);
BENCHMARK(KeyGenOpenSsl)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kPools)
    ->ReportAggregatesOnly(true);
// The four short benchmarks run a second time after the long ones, so a drift in the machine's
// speed shows as a gap between the two figures.
BENCHMARK(ExpModOurs)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Name("ExpModOurs/again");
BENCHMARK(ExpModGmp)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Name("ExpModGmp/again");
BENCHMARK(SignOurs)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Name("SignOurs/again");
BENCHMARK(SignOpenSsl)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Name("SignOpenSsl/again");

BENCHMARK_MAIN();
