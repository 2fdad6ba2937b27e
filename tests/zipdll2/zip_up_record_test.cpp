/*
 * Checks the byte layout of the record passed to zipUpFiles and then runs that call on a small
 * folder tree. The fixture makes the scratch folder current, because the specifications are
 * relative, and each call's messages collect in one shared list through the callback. The archives
 * that result are read back with readArchive to compare names and methods. The abort flag outlives
 * a single call, so it is cleared before and after each test.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/scratch.h"
#include "tests/zipdll2/zip_reading.h"
#include "zipdll2/zip_up_record.h"
#include "zipdll2/zip_writer.h"

namespace {

TEST(ZipUpRecord, FieldsSitAtTheirOffsetsOnThe32BitBuild) {
    if (sizeof(void*) != 4) GTEST_SKIP() << "the layout holds where addresses are 4 bytes wide";
    // The last field, a 4-byte pointer at 0x8C, ends the record at 0x90, which is 144.
    EXPECT_EQ(sizeof(ZipUpRecord), 144u);
    EXPECT_EQ(offsetof(ZipUpRecord, messageCallback), 0x00u);
    EXPECT_EQ(offsetof(ZipUpRecord, unused08), 0x08u);
    EXPECT_EQ(offsetof(ZipUpRecord, messageStream), 0x0Cu);
    EXPECT_EQ(offsetof(ZipUpRecord, unused10), 0x10u);
    EXPECT_EQ(offsetof(ZipUpRecord, unused20), 0x20u);
    EXPECT_EQ(offsetof(ZipUpRecord, levelDigit), 0x48u);
    EXPECT_EQ(offsetof(ZipUpRecord, unused4C), 0x4Cu);
    EXPECT_EQ(offsetof(ZipUpRecord, recurse), 0x58u);
    EXPECT_EQ(offsetof(ZipUpRecord, unused5C), 0x5Cu);
    EXPECT_EQ(offsetof(ZipUpRecord, dateText), 0x7Cu);
    EXPECT_EQ(offsetof(ZipUpRecord, specCount), 0x84u);
    EXPECT_EQ(offsetof(ZipUpRecord, archivePath), 0x88u);
    EXPECT_EQ(offsetof(ZipUpRecord, specs), 0x8Cu);
}

// Shared with the callback, which is a plain function and so has no fixture to write to.
std::vector<std::string> heard;
int ZIPDLL_API hear(int a, int length, const char* text) {
    EXPECT_EQ(a, 0);
    EXPECT_EQ(static_cast<size_t>(length), std::string(text).size());
    heard.emplace_back(text);
    return 0;
}

// The record as the windowed signer fills it: three spec slots, the tail ones zero.
struct FilledRecord {
    std::string archivePath;
    ZipUpRecord record{};
    std::vector<char*> slots;
    std::vector<std::string> texts;
    // The record gets pointers into this object's own strings and slots, so the object has to
    // outlive the call and a copy would still point into the original.
    FilledRecord(const std::string& archive, std::vector<std::string> specs, int recurse)
        : archivePath(archive), texts(std::move(specs)) {
        for (std::string& s : texts) slots.push_back(s.data());
        // Leaves at least one null after the specifications: one gives three slots with two null,
        // three give four.
        slots.resize(std::max<size_t>(slots.size() + 1, 3), nullptr);
        record.messageCallback = hear;
        // The level is a character, 0x36 being '6', not the number 6.
        record.levelDigit = 0x36;
        // Seven characters take in the terminating zero.
        std::copy_n("010270", 7, record.dateText);
        record.recurse = recurse;
        record.specCount = static_cast<int32_t>(texts.size());
        record.archivePath = archivePath.c_str();
        record.specs = slots.data();
    }
};

class ZipUpFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        dir = scratchFolder();
        previous = platform::currentDirectory();
        platform::setCurrentDirectory(dir);
        platform::createFolder(dir + "sub");
        writeFileText(dir + "top.txt", std::string(2000, 'a'));
        writeFileText(dir + "sub" + sep + "inner.txt", "inner");
        heard.clear();
        setZipAbort(0);
    }
    void TearDown() override {
        platform::setCurrentDirectory(previous);
        setZipAbort(0);
    }
    std::string dir, previous;
    // Relies on the current directory being reported with a trailing separator.
    const char sep = platform::currentDirectory().back();
};

// The value 2 shows that the flag is compared with 1 and not just tested for being nonzero.
TEST_F(ZipUpFilesTest, RecurseFlagOneSearchesSubFoldersAndAnyOtherValueDoesNot) {
    struct Case {
        int recurse;
        std::vector<std::string> names;
    } cases[] = {{1, {"top.txt", "sub/inner.txt"}}, {0, {"top.txt"}}, {2, {"top.txt"}}};
    for (const Case& c : cases) {
        FilledRecord f(dir + "out.zip", {"*.txt", "nothing*.none"}, c.recurse);
        heard.clear();
        EXPECT_EQ(zipUpFiles(f.record), kZipOk);
        ReadArchive a = readArchive(f.archivePath);
        ASSERT_TRUE(a.ok) << c.recurse;
        std::vector<std::string> names;
        for (const ReadMember& m : a.members) names.push_back(m.name);
        EXPECT_EQ(names, c.names) << c.recurse;
        ASSERT_FALSE(heard.empty());
        // The warning comes first although its specification is the second one.
        EXPECT_EQ(heard.front(), "  zip warning: name not matched: nothing*.none\n");
        EXPECT_EQ(heard[1], "  adding: top.txt (deflated 99%)\n");
        platform::deleteFile(f.archivePath);
    }
}

TEST_F(ZipUpFilesTest, LevelDigitZeroStoresAndAnAbortBeforeTheCallLeavesNothing) {
    FilledRecord stored(dir + "stored.zip", {"top.txt"}, 0);
    stored.record.levelDigit = '0';
    EXPECT_EQ(zipUpFiles(stored.record), kZipOk);
    ReadArchive a = readArchive(stored.archivePath);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.members.size(), 1u);
    EXPECT_EQ(a.members[0].method, 0);
    EXPECT_EQ(heard.back(), "  adding: top.txt (stored 0%)\n");

    setZipAbort(1);
    // The flag was set before the call, so this also shows that the call does not clear it on
    // entry.
    FilledRecord aborted(dir + "aborted.zip", {"top.txt"}, 0);
    EXPECT_EQ(zipUpFiles(aborted.record), kZipAborted);
    EXPECT_FALSE(platform::fileExists(aborted.archivePath));
    setZipAbort(0);
    EXPECT_EQ(zipUpFiles(aborted.record), kZipOk);
    EXPECT_TRUE(platform::fileExists(aborted.archivePath));
}

TEST_F(ZipUpFilesTest, ARecordWithoutArchiveOrSpecificationsIsRefused) {
    ZipUpRecord empty{};
    EXPECT_EQ(zipUpFiles(empty), kZipBadParameters);
    FilledRecord f(dir + "x.zip", {"top.txt"}, 0);
    // The count still says 1; the null pointer alone must be enough for the refusal.
    f.record.specs = nullptr;
    EXPECT_EQ(zipUpFiles(f.record), kZipBadParameters);
}

}  // namespace
