// The stubs' archive reader and options block over attacker bytes (anyone with a key of their own
// can make a self-extractor that passes the stub's own check), run over an in-memory stand-in for
// the Win32 file functions; and the command lines of the stubs and of setup. The first byte picks
// the part. Besides memory errors it catches: a file or folder made, moved or removed outside the
// target folder or under a device name; a failed run that leaves the folder other than it was (or
// a scratch file behind); progress that passes its total or goes back.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/installer.h"
#include "stubs/stub_command_line.h"
#include "stubs/stub_options.h"
#include "stubs/stub_report.h"
#include "stubs/stub_zip.h"
#include "tests/fuzz/stub_win32/stub_file_system.h"

namespace {

constexpr char kSelf[] = "Z:\\SELF.EXE";
constexpr char kTarget[] = "C:\\OUT\\";

class CheckingObserver : public ExtractObserver {
  public:
    explicit CheckingObserver(bool replace) : replace_(replace) {}
    ReplaceAnswer askReplace(const char*) override {
        return replace_ ? ReplaceAnswer::Replace : ReplaceAnswer::Skip;
    }
    void progress(uint64_t done, uint64_t total) override {
        if (done > total || done < last_) std::abort();
        last_ = done;
    }

  private:
    bool replace_;
    uint64_t last_ = 0;
};

void archive(const std::vector<uint8_t>& bytes, uint8_t how) {
    fake_win32::reset(kTarget, kSelf, bytes);
    fake_win32::addFile("C:\\OUT\\KEEP.TXT", {'k', 'e', 'e', 'p'});
    fake_win32::addFile("C:\\OUT\\SUB\\KEEP.TXT", {'s', 'u', 'b'});
    fake_win32::FileSystem before = fake_win32::snapshot();
    fake_win32::confine(kTarget);
    StubFile file;
    if (!file.open(kSelf)) std::abort();
    CheckingObserver observer((how & 2) != 0);
    int rc = extractArchive(file, 0, file.size(), kTarget, (how & 1) != 0, observer);
    file.close();
    fake_win32::confine("");
    fake_win32::FileSystem after = fake_win32::snapshot();
    after.files.erase(fake_win32::canonical(kSelf));
    before.files.erase(fake_win32::canonical(kSelf));
    if (rc != kStubOk && (after.files != before.files || after.folders != before.folders)) {
        std::fprintf(stderr, "a failed run (%d: %s) changed the folder:\n", rc, failureReason());
        for (const auto& [path, contents] : after.files) {
            if (!before.files.count(path) || before.files.at(path) != contents)
                std::fprintf(stderr, "  file %s\n", path.c_str());
        }
        for (const std::string& folder : after.folders) {
            if (!before.folders.count(folder))
                std::fprintf(stderr, "  folder %s\n", folder.c_str());
        }
        std::abort();
    }
    for (const auto& [path, unused] : after.files) {
        size_t cut = path.rfind('\\');
        std::string name = path.substr(cut + 1);
        if ((name.rfind("QVN", 0) == 0 || name.rfind("QVO", 0) == 0) && name.size() == 11 &&
            name.compare(7, 4, ".TMP") == 0 && !before.files.count(path)) {
            std::abort();  // a scratch file left behind
        }
    }
}

void optionsBlock(const std::vector<uint8_t>& bytes, uint8_t how) {
    fake_win32::reset("C:\\", kSelf, bytes);
    StubFile file;
    if (!file.open(kSelf)) std::abort();
    StubOptions options;
    int count = (how & 1) ? 6 : 5;
    if (readStubOptions(file, count, options)) {
        if (options.archiveStart > file.size()) std::abort();
        for (int i = 0; i < count; ++i) {
            if (textLength(options.texts[i]) > 255) std::abort();
        }
    }
}

void commandLines(const std::vector<uint8_t>& bytes) {
    std::string line = "\"Z:\\SELF.EXE\" ";
    for (uint8_t b : bytes) line += b ? static_cast<char>(b) : ' ';
    fake_win32::setCommandLine(line);
    StubCommandLine parsed;
    if (readCommandLine(parsed) == kStubOk) {
        size_t n = textLength(parsed.folder);
        if (n >= MAX_PATH || (n && parsed.folder[n - 1] == ' ')) std::abort();
        if (n) isRootFolder(parsed.folder);
    }
    install::SetupOptions options = install::parseSetupOptions(line);
    if (options.folder && options.folder->size() > line.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::vector<uint8_t> bytes(data + 2, data + size);
    switch (data[0] % 3) {
        case 0: archive(bytes, data[1]); break;
        case 1: optionsBlock(bytes, data[1]); break;
        default: commandLines(bytes); break;
    }
    return 0;
}
