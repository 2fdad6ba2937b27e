/*
 * Checks how file specifications become archive members: storedNameOf reduces a path to the
 * relative name kept in the archive, and expandFileSpecs searches the disk and returns the members
 * in a fixed order. The fixture builds a small tree in a scratch folder and makes it the current
 * directory, because the specifications are relative.
 */
#include "zipdll2/file_specs.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/scratch.h"

namespace {

// A ".." removes the part before it, or just disappears when none is left, so no stored name can
// climb out of the target folder. In "a/../../b" the first ".." takes "a", the second finds
// nothing, and "b" remains. A path of "." alone leaves an empty name.
TEST(StoredName, LosesDrivesRootsAndClimbingParts) {
    struct Case {
        const char* path;
        const char* stored;
    } cases[] = {
        {"a.txt", "a.txt"},          {"dir/sub/a.txt", "dir/sub/a.txt"},
        {"/abs/x.txt", "abs/x.txt"}, {"//server/share/f", "server/share/f"},
        {"C:/dir/f", "dir/f"},       {"./a/./b", "a/b"},
        {"sub/../a.txt", "a.txt"},   {"../../etc/passwd", "etc/passwd"},
        {"a/../../b", "b"},          {".", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(storedNameOf(c.path), c.stored) << c.path;
    // A backslash is a separator on some platforms and an ordinary character of a name on others,
    // so these two checks depend on the platform.
    if (platform::isFolderBoundary('\\')) {
        EXPECT_EQ(storedNameOf("C:\\dir\\f.txt"), "dir/f.txt");
        EXPECT_EQ(storedNameOf("\\top\\..\\f.txt"), "f.txt");
    }
}

class FileSpecsTest : public testing::Test {
  protected:
    void SetUp() override {
        dir = scratchFolder();
        previous = platform::currentDirectory();
        // Parents are listed before their subfolders.
        for (const char* folder : {"sub", "sub/deep", "empty"})
            platform::createFolder(dir + folder);
        for (const char* file :
             {"a.txt", "b.dat", "c d.txt", "sub/e.txt", "sub/f.bin", "sub/deep/g.txt"}) {
            // Each file contains its own relative name, which gives it a known size: "b.dat" has 5
            // bytes.
            writeFileText(dir + file, file);
        }
        platform::setCurrentDirectory(dir);
    }
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override { platform::setCurrentDirectory(previous); }
    std::string dir, previous;
};

TEST_F(FileSpecsTest, SpecificationsExpandAsTheDirectorySearchMatchesThem) {
    struct Case {
        std::vector<std::string> specs;
        bool recurse;
        std::vector<std::string> stored;
        int warnings;
    } cases[] = {
        {{"a.txt"}, false, {"a.txt"}, 0},
        {{"*.txt"}, false, {"a.txt", "c d.txt"}, 0},
        {{"?.txt"}, false, {"a.txt"}, 0},
        {{"*.txt"}, true, {"a.txt", "c d.txt", "sub/e.txt", "sub/deep/g.txt"}, 0},
        {{"sub/*.bin"}, true, {"sub/f.bin"}, 0},
        {{"sub"}, false, {"sub/", "sub/e.txt", "sub/f.bin"}, 0},
        {{"sub/"}, false, {"sub/", "sub/e.txt", "sub/f.bin"}, 0},
        {{"sub"}, true, {"sub/", "sub/deep/", "sub/deep/g.txt", "sub/e.txt", "sub/f.bin"}, 0},
        {{"s*"}, true, {"sub/", "sub/deep/", "sub/deep/g.txt", "sub/e.txt", "sub/f.bin"}, 0},
        {{"s*"}, false, {}, 1},  // without recursion a wild card adds files only
        {{"empty"}, false, {"empty/"}, 0},
        {{"a.txt", "*.txt", "sub/../a.txt"}, false, {"a.txt", "c d.txt"}, 0},
        {{"missing.txt", "*.none", "b.dat"}, false, {"b.dat"}, 2},
        {{"sub/deep/../e.txt"}, false, {"sub/e.txt"}, 0},
    };
    for (const Case& c : cases) {
        int warnings = 0;
        std::vector<ZipMember> found =
            expandFileSpecs(c.specs, c.recurse, [&](const std::string&) { ++warnings; });
        std::vector<std::string> stored;
        for (const ZipMember& m : found) stored.push_back(m.storedName);
        std::string what = c.specs.front() + (c.recurse ? " recursive" : "");
        EXPECT_EQ(stored, c.stored) << what;
        EXPECT_EQ(warnings, c.warnings) << what;
    }
}

TEST_F(FileSpecsTest, MembersCarrySizeTimeAndFolderAttribute) {
    platform::FileTimes t;
    // All three times are set alike, to a whole second, so that a file system with coarse times
    // can return the value unchanged.
    t.creation = t.lastAccess = t.lastWrite = platform::fileTimeFromUnix(1000000000);
    ASSERT_TRUE(platform::setFileTimes(dir + "b.dat", t));
    // Both specifications match, so no warning arises and the callback can be null.
    std::vector<ZipMember> found = expandFileSpecs({dir + "b.dat", "empty"}, false, nullptr);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].storedName, storedNameOf(dir + "b.dat"));  // absolute: without its root
    EXPECT_EQ(found[0].size, 5u);
    EXPECT_EQ(found[0].lastWrite, t.lastWrite);
    EXPECT_FALSE(found[0].isFolder);
    EXPECT_TRUE(found[1].isFolder);
    // Tests the one bit, as the system may set other attributes on the folder.
    EXPECT_NE(found[1].attributes & platform::kAttributeDirectory, 0u);
}

}  // namespace
