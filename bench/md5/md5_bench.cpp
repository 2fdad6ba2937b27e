// MD5 throughput over a 64 MiB buffer, ours beside OpenSSL's in the same run.
#include <benchmark/benchmark.h>
#include <openssl/md5.h>

#include <cstdio>
#include <vector>

#include "crypto/md5.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Fills the data on the first call and hands out the same vector afterwards, so both functions
// hash identical bytes and the fill stays outside the timed loops.
const std::vector<unsigned char>& buffer() {
    static std::vector<unsigned char> data = [] {
        std::vector<unsigned char> d(64u << 20);
        uint32_t x = 1;
        for (unsigned char& b : d) {
            // The product wraps modulo 2^32, and the byte is taken from the top because the low
            // bits of such a generator repeat quickly. The first step gives 1015568748, so the
            // first byte is 60.
            x = x * 1664525u + 1013904223u;
            b = static_cast<unsigned char>(x >> 24);
        }
        return d;
    }();
    return data;
}

void Ours(benchmark::State& state) {
    const auto& data = buffer();
    for (auto _ : state) {
        uint8_t digest[16];
        md5Digest(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void OpenSsl(benchmark::State& state) {
    const auto& data = buffer();
    for (auto _ : state) {
        unsigned char digest[16];
        MD5(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

}  // namespace

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenSsl)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Both run a second time so that drift during the run shows up as a gap between equal entries.
BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Name("Ours/again");
BENCHMARK(OpenSsl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Name("OpenSsl/again");

BENCHMARK_MAIN();
