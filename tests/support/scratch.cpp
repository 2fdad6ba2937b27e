/*
 * Makes one uniquely named root folder per test program and hands out numbered folders below it,
 * with helpers to read and write whole files. The environment's SetUp must run first, since it
 * sets the root that scratchFolder() builds on; TearDown deletes the whole tree.
 */
#include "tests/support/scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_info.h"

namespace {

std::string g_root;
int g_counter = 0;

// The folder must end with a separator: names are appended directly and the last character is cut
// off before removal. Contents go first because only an empty folder can be removed.
void removeTree(const std::string& folder) {
    for (const platform::FoundFile& f : platform::findFiles(folder, "*")) {
        std::string path = folder + f.name;
        if (f.isFolder) {
            removeTree(path + platform::pathSeparator());
        } else {
            // On Windows a read-only file cannot be deleted until that attribute is cleared.
            platform::setFileAttributes(path, platform::kAttributeNormal);
            platform::deleteFile(path);
        }
    }
    std::string bare = folder.substr(0, folder.size() - 1);
    platform::removeFolder(bare);
}

}  // namespace

void ScratchEnvironment::SetUp() {
    std::string base = platform::tempFolder();
    // Programs started in the same second still pick different names.
    std::srand(static_cast<unsigned>(platform::nowSeconds()) ^
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(&base)));
    for (int attempt = 0; attempt < 1000 && g_root.empty(); ++attempt) {
        std::string candidate = base + "qvntest-" +
                                std::to_string(platform::nowSeconds() % 100000) + "-" +
                                std::to_string(std::rand() % 100000);
        if (platform::createFolder(candidate)) g_root = candidate + platform::pathSeparator();
    }
    ASSERT_FALSE(g_root.empty());
#ifndef _WIN32
    setenv("QVN_SETTINGS_FILE", (g_root + "settings.reg").c_str(), 1);
#endif
}

void ScratchEnvironment::TearDown() {
    // Setting the variable to any value keeps the files for inspection.
    if (!g_root.empty() && std::getenv("QVN_KEEP_SCRATCH") == nullptr) removeTree(g_root);
}

std::string scratchFolder() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info, hence the fallback name.
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
    for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    }
    // The counter separates several folders of one test.
    std::string folder = g_root + name + "-" + std::to_string(++g_counter);
    platform::createFolder(folder);
    return folder + platform::pathSeparator();
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened reads as empty.
    if (!f) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the condition, so the file is closed even after a short write, and an
    // error while flushing counts as failure.
    return std::fclose(f) == 0 && ok;
}

bool writeFileText(const std::string& path, const std::string& text) {
    return writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string readFileText(const std::string& path) {
    std::vector<uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}
