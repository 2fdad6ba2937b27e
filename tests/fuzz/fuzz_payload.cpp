// The installer's payload reader over arbitrary bytes: the whole extraction, with its output in a
// scratch folder. Besides memory errors it catches any file written beside the install folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "install/payload_reader.h"
#include "install/uninstall_script.h"

namespace {

namespace fs = std::filesystem;

// Answers every message with Ok, so an extraction that has something to report never waits for a
// person.
class SilentUi : public ui::Ui {
  public:
    ui::Answer showMessage(const ui::Message&) override { return ui::Answer::Ok; }
};

class NullWindow : public install::UnzipWindow {
  public:
    void open(const std::string&, const std::string&) override {}
    void close() override {}
    void setRange(int, int) override {}
    // Both ends of the range, 0 and kProgressRange, are allowed; anything beyond aborts.
    void setPosition(int position) override {
        if (position < 0 || position > install::kProgressRange) std::abort();
    }
};

// Keeps setup, out and the script side by side in one fresh base folder, so that a file written
// one level above out shows up as an extra entry there.
struct Scratch {
    fs::path base;
    fs::path setup;
    fs::path out;
    fs::path script;
    fs::path home;

    Scratch() {
        // mkdtemp writes the final name over the six X's, so it needs a buffer it may change.
        std::string pattern = (fs::temp_directory_path() / "qvn-fuzz-payload-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        base = pattern;
        setup = base / "setup";
        out = base / "out";
        script = base / "deinst.lst";
        home = fs::current_path();
        fs::create_directory(setup);
    }
    // Leaves the base folder before removing it; the error_code forms keep the destructor from
    // throwing.
    ~Scratch() {
        std::error_code ignored;
        fs::current_path(home, ignored);
        fs::remove_all(base, ignored);
    }
};

Scratch& scratch() {
    // Made on the first input and shared by the later ones; its destructor runs at normal exit.
    static Scratch s;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scratch& s = scratch();
    FILE* f = std::fopen((s.setup / install::kPayloadName).c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    SilentUi ui;
    NullWindow window;
    install::UninstallScript script = install::UninstallScript::create(s.script.string());
    install::ExtractPayload(ui, &window, s.setup.string() + "/", install::kPayloadName,
                            s.out.string() + "/", &script);
    script.close();

    // Every member must have landed inside the install folder.
    fs::current_path(s.home);
    // A member named "../x" would land here as an entry that is none of the three.
    for (const fs::directory_entry& e : fs::directory_iterator(s.base)) {
        if (e.path() != s.setup && e.path() != s.out && e.path() != s.script) std::abort();
    }
    for (const fs::directory_entry& e : fs::directory_iterator(s.setup)) {
        if (e.path().filename() != install::kPayloadName) std::abort();
    }
    std::error_code ignored;
    // Clears what this input wrote before the next one runs; the payload file is simply
    // overwritten.
    fs::remove_all(s.out, ignored);
    return 0;
}
