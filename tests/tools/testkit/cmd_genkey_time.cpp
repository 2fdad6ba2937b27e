// testkit genkey-time: the wall time of key generation itself, without the program's start, for
// comparing builds (natively and under Wine) on the same inputs.
#include <chrono>
#include <cstdio>

#include "crypto/signature_scheme.h"
#include "crypto/signature_key.h"
#include "tests/tools/testkit/testkit.h"

namespace {

int genkeyTime(const testkit::Args& args) {
    const int64_t count = args.getNumber("count", 20);
    double total = 0;
    for (int64_t seed = 1; seed <= count; ++seed) {
        SignatureKey key{};
        // The same entropy for a seed in every build.
        uint32_t x = static_cast<uint32_t>(seed) * 2654435761u;
        for (int k = 0; k < kPrimeWords; ++k) {
            key.primeP[k] = x = x * 1664525u + 1013904223u;
            key.primeQ[k] = x = x * 1664525u + 1013904223u;
        }
        key.validFrom = 946684800;
        key.validTo = 1893456000;
        KeyGenerationHooks hooks;
        const int64_t when = 1700000000 + seed;
        hooks.now = [when] { return when; };
        auto start = std::chrono::steady_clock::now();
        if (generateSignatureKey(key, hooks) != 0) testkit::fail("key generation stopped");
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
        wipeSignatureKey(key);
    }
    std::printf("keys: %lld\ntotal ms: %.1f\nmean ms: %.2f\n", static_cast<long long>(count), total,
                total / static_cast<double>(count));
    return 0;
}

}  // namespace

TESTKIT_COMMAND("genkey-time",
                "genkey-time [--count N]: generates N keys from fixed entropy and times them",
                genkeyTime);
