// Building an archive of one tree (made by run.sh) with our writer, on one worker and on every
// processor, and with Info-ZIP's zip -r -6 -q, in the same run. Each archive is left behind for
// run.sh to compare sizes; removing the previous one is not timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/files.h"
#include "zipdll2/zip_writer.h"

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') {
        std::fprintf(stderr, "bench_zip: set %s\n", name);
        std::exit(2);
    }
    return v;
}

const std::string& tree() {
    static std::string folder = env("QVN_ZIP_TREE");
    return folder;
}
const std::string& output() {
    static std::string folder = env("QVN_ZIP_OUTPUT_DIR") + "/";
    return folder;
}

// state.range(0): worker threads, 0 for one per processor.
void Ours(benchmark::State& state) {
    std::string home = platform::currentDirectory();
    platform::setCurrentDirectory(tree());
    int threads = static_cast<int>(state.range(0));
    std::string archive = output() + (threads == 1 ? "ours-1.zip" : "ours-all.zip");
    ZipJob job;
    job.archivePath = archive;
    job.specs = {"*"};
    job.recurse = true;
    job.threads = threads;
    for (auto _ : state) {
        state.PauseTiming();
        platform::deleteFile(archive);
        state.ResumeTiming();
        if (writeZipArchive(job) != kZipOk) state.SkipWithError("the writer failed");
    }
    state.counters["threads"] = threads != 0 ? threads : std::thread::hardware_concurrency();
    platform::setCurrentDirectory(home);
}

void InfoZipZip(benchmark::State& state) {
    std::string archive = output() + "infozip.zip";
    std::string command = "cd '" + tree() + "' && zip -r -6 -q '" + archive + "' .";
    for (auto _ : state) {
        state.PauseTiming();
        platform::deleteFile(archive);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("zip failed");
    }
}

}  // namespace

BENCHMARK(Ours)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Repetitions(3);
BENCHMARK(InfoZipZip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(3);
BENCHMARK_MAIN();
