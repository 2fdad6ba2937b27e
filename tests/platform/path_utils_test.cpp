/*
 * Checks how a path is split into folder and file name, and how missing folders are created level
 * by level. Paths are written with '|' and converted by p, so the same cases run with either
 * separator. The tests that create folders work in a scratch folder and compare the returned code
 * with what is on disk.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/path_utils.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/scratch.h"

namespace {
// Writes a path with '|' standing for this platform's separator.
std::string p(std::string s) {
    for (char& c : s) {
        if (c == '|') c = platform::pathSeparator();
    }
    return s;
}
}  // namespace

TEST(PathUtils, FolderAndFileNameOfPath) {
    // The folder part always ends in a separator. A path without one yields the root, not an empty
    // string: "c.txt" gives "|" and "c.txt".
    struct {
        const char* path;
        const char* folder;
        const char* file;
    } cases[] = {{"|a|b|c.txt", "|a|b|", "c.txt"},
                 {"|a|b|", "|a|b|", ""},
                 {"|c.txt", "|", "c.txt"},
                 {"c.txt", "|", "c.txt"},
                 {"", "|", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(folderOfPath(p(c.path)), p(c.folder)) << c.path;
        EXPECT_EQ(fileNameOfPath(p(c.path)), p(c.file)) << c.path;
    }
#ifdef _WIN32
    // A drive's colon also ends the folder part, and the missing backslash is added: "X:name"
    // splits into "X:\" and "name".
    EXPECT_EQ(folderOfPath("X:"), "X:\\");
    EXPECT_EQ(folderOfPath("X:name"), "X:\\");
    EXPECT_EQ(fileNameOfPath("X:name"), "name");
    EXPECT_EQ(folderOfPath("C:\\Prog\\x.exe"), "C:\\Prog\\");
#endif
}

TEST(PathUtils, EnsureFolderPathCreatesEachLevelFromTheTop) {
    std::string root = scratchFolder();
    std::string a = root + "A";
    ASSERT_TRUE(platform::createFolder(root + "Apple"));  // a longer name must not count as A
    // Neither level exists yet, so A has to be made before B can be.
    EXPECT_EQ(ensureFolderPath(a + p("|B")), kFolderCreated);
    EXPECT_TRUE(platform::folderExists(a));
    EXPECT_TRUE(platform::folderExists(a + p("|B")));
    EXPECT_EQ(ensureFolderPath(a + p("|B|")), kFolderExists);
    EXPECT_EQ(ensureFolder(a), kFolderExists);
}

TEST(PathUtils, EnsureFolderReportsTheFolderItCannotMake) {
    std::string root = scratchFolder();
    ASSERT_TRUE(writeFileText(root + "file", "x"));  // a file where a folder should go
    std::vector<std::pair<std::string, std::string>> shown;
    // The sink stores what would be shown to the user, so the number of warnings can be checked as
    // well as their wording.
    FolderWarning warn = [&](const std::string& text, const std::string& title) {
        shown.emplace_back(text, title);
    };
    std::string blocked = root + "file" + p("|sub");
    // Three levels are missing or blocked here, but only one warning may appear, because nothing
    // below the first failure is tried.
    EXPECT_EQ(ensureFolderPath(blocked + p("|deeper"), warn), kFolderFailed);
    ASSERT_EQ(shown.size(), 1u);
    // The walk stops at the first level that cannot be made: the name taken by the file.
    EXPECT_EQ(shown[0].first,
              "Folder: " + root + "file" + "\ndoes not exist and cannot be created.\n");
    EXPECT_EQ(shown[0].second, "ERROR - Cannot Create New Folder.");
    EXPECT_FALSE(platform::folderExists(blocked + p("|deeper")));
    EXPECT_EQ(ensureFolderPath(blocked), kFolderFailed);  // no message without a sink
    EXPECT_EQ(shown.size(), 1u);
}

// A root has no level to create, so it must be reported as existing, neither created nor failed.
TEST(PathUtils, BareRootCountsAsExisting) {
    EXPECT_EQ(ensureFolderPath(p("|")), kFolderExists);
#ifdef _WIN32
    EXPECT_EQ(ensureFolderPath("C:\\"), kFolderExists);
#endif
}
