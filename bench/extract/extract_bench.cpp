// Unpacking one payload (made by run.sh with Info-ZIP's zip) with our reader and with Info-ZIP's
// unzip in the same run. Both write into a fresh folder each time; removing it is not timed. Ours
// also reports the peak resident memory of the process so far (unzip runs in a process of its own).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "install/payload_reader.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

class SilentUi : public ui::Ui {
  public:
    ui::Answer showMessage(const ui::Message&) override { return ui::Answer::Ok; }
};

std::string env(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') {
        std::fprintf(stderr, "bench_extract: set %s\n", name);
        std::exit(2);
    }
    return v;
}

// The folder holding data.sz, and a scratch folder for the output.
const std::string& payloadFolder() {
    static std::string folder = env("QVN_EXTRACT_PAYLOAD_DIR") + "/";
    return folder;
}
const std::string& outputFolder() {
    static std::string folder = env("QVN_EXTRACT_OUTPUT_DIR") + "/";
    return folder;
}

void Ours(benchmark::State& state) {
    std::string home = platform::currentDirectory();
    SilentUi ui;
    for (auto _ : state) {
        install::UninstallScript script =
            install::UninstallScript::create(outputFolder() + "deinst.lst");
        int result = install::ExtractPayload(ui, nullptr, payloadFolder(), install::kPayloadName,
                                             outputFolder() + "ours/", &script);
        script.close();
        state.PauseTiming();
        if (result != install::kExtractOk) state.SkipWithError("extraction failed");
        platform::setCurrentDirectory(home);
        fs::remove_all(outputFolder() + "ours");
        state.ResumeTiming();
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kib"] = static_cast<double>(usage.ru_maxrss);
}

void InfoZipUnzip(benchmark::State& state) {
    std::string command = "unzip -qq -o '" + payloadFolder() + install::kPayloadName + "' -d '" +
                          outputFolder() + "unzip'";
    for (auto _ : state) {
        int result = std::system(command.c_str());
        state.PauseTiming();
        if (result != 0) state.SkipWithError("unzip failed");
        fs::remove_all(outputFolder() + "unzip");
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);
BENCHMARK(InfoZipUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);
BENCHMARK_MAIN();
