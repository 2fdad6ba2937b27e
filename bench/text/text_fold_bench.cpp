// Throughput of each folding kernel beside MD5 over the same bytes: the fold is cheap enough when
// it costs a small fraction of the digest that follows it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "crypto/md5.h"
#include "trailer/file_digest.h"
#include "trailer/text_fold.h"

namespace {

std::vector<uint8_t> text() {
    const std::string line =
        "The quick brown fox jumps over the lazy dog.  Signed text\tfolds its blanks.\r\n";
    std::vector<uint8_t> bytes;
    while (bytes.size() < (1u << 20)) bytes.insert(bytes.end(), line.begin(), line.end());
    return bytes;
}

void fold(benchmark::State& state) {
    const FoldKernel kernel = static_cast<FoldKernel>(state.range(0));
    if (!foldKernelSupported(kernel)) {
        state.SkipWithError("not supported here");
        return;
    }
    const std::vector<uint8_t> in = text();
    std::vector<uint8_t> out(in.size() + kFoldSlack);
    for (auto _ : state) {
        bool previous = true;
        benchmark::DoNotOptimize(foldText(kernel, in.data(), in.size(), out.data(), previous));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(fold)->DenseRange(0, 3)->ArgName("kernel");

void md5(benchmark::State& state) {
    const std::vector<uint8_t> in = text();
    uint8_t digest[16];
    for (auto _ : state) {
        Md5Context context;
        md5Init(&context);
        md5Update(&context, in.data(), in.size());
        md5Final(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(md5);

// The whole digest of a text as the signers and the verifier take it (fold and MD5), in text mode
// and in binary mode: the ratio the user sees, without the disk.
void digest(benchmark::State& state) {
    const bool textMode = state.range(0) != 0;
    const std::vector<uint8_t> in = text();
    uint8_t result[16];
    for (auto _ : state) {
        DigestPrefix prefix(textMode);
        for (size_t at = 0; at < in.size(); at += 1 << 16) {
            prefix.add(in.data() + at, std::min<size_t>(1 << 16, in.size() - at));
        }
        prefix.finish(result);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(digest)->Arg(0)->Arg(1)->ArgName("text");

}  // namespace

BENCHMARK_MAIN();
