// testkit zip: builds an archive through DllZipUpFiles with the record filled as the windowed
// signer fills it (zipdll2.dll beside testkit on Windows, the linked writer natively), printing
// every message of the callback.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/path_utils.h"
#include "packaging/zip_library.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "tests/tools/testkit/testkit.h"

namespace {

// Kept at file scope because the callback gets no pointer to run's own data; run reads it once
// DllZipUpFiles has returned.
int added = 0;

int ZIPDLL_API printMessage(int, int, const char* text) {
    std::string t = text;
    // rfind with position 0 tests only the start of the text. The two blanks before "adding:" are
    // part of the match, while "updating:" has none.
    if (t.rfind("  adding:", 0) == 0 || t.rfind("updating:", 0) == 0) ++added;
    std::fputs(text, stdout);
    return 0;
}

// zip ARCHIVE SPEC... [--recurse] [--in FOLDER]
int run(const testkit::Args& args) {
    std::string archive = args.at(0, "archive");
    // The at(0) call above has already ended the program if there are no words, so begin() + 1
    // stays in range.
    std::vector<std::string> specs(args.positional().begin() + 1, args.positional().end());
    if (args.has("in") && !platform::setCurrentDirectory(args.get("in"))) {
        testkit::fail("cannot change to " + args.get("in"));
    }
    const ZipLibrary* library = zipLibrary(folderOfPath(platform::programPath()));
    if (library == nullptr) testkit::fail(std::string("cannot load ") + kZipLibraryName);

    std::vector<char*> slots;
    // The slots point into the strings of specs, which must not change until DllZipUpFiles
    // returns.
    for (std::string& s : specs) slots.push_back(s.data());
    // Leaves at least one null after the last spec and never fewer than three slots: one spec
    // gives 3, four give 5.
    slots.resize(std::max<size_t>(slots.size() + 1, 3), nullptr);
    std::string zcl = platform::makeTempFile(platform::tempFolder(), "zcl");
    // Without a temporary file the stream is null and the call still goes ahead.
    FILE* stream = zcl.empty() ? nullptr : std::fopen(zcl.c_str(), "w");
    ZipUpRecord record{};
    record.messageCallback = printMessage;
    record.messageStream = stream;
    record.levelDigit = 0x36;
    // Seven characters: the six digits and the terminating zero.
    std::copy_n("010270", 7, record.dateText);
    record.recurse = args.has("recurse") ? 1 : 0;
    record.specCount = static_cast<int32_t>(specs.size());
    record.archivePath = archive.c_str();
    record.specs = slots.data();
    library->setZIPabort(0);
    int result = library->DllZipUpFiles(&record);
    // Closed before the deletion, as Windows normally refuses to delete a file that is still open.
    if (stream != nullptr) std::fclose(stream);
    if (!zcl.empty()) platform::deleteFile(zcl);
    std::printf("Total %d files added.\nresult: %d\n", added, result);
    return result;
}

}  // namespace

TESTKIT_COMMAND("zip", "zip ARCHIVE SPEC... [--recurse] [--in FOLDER]", run);
