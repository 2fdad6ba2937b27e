#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/scratch.h"

TEST(Files, TimesAndAttributesCarryOverToACopy) {
    std::string folder = scratchFolder();
    std::string from = folder + "in.txt";
    std::string to = folder + "out.txt";
    ASSERT_TRUE(writeFileText(from, "hello"));
    platform::FileTimes times;
    times.creation = platform::fileTimeFromUnix(1000000000);
    times.lastAccess = platform::fileTimeFromUnix(1100000000) + 1234500;
    times.lastWrite = platform::fileTimeFromUnix(1200000000) + 5000;
    ASSERT_TRUE(platform::setFileTimes(from, times));
    ASSERT_TRUE(platform::copyFile(from, to, false));
    EXPECT_FALSE(platform::copyFile(from, to, false)) << "no silent replace";
    EXPECT_TRUE(platform::copyFile(from, to, true));
    platform::FileTimes read;
    ASSERT_TRUE(platform::getFileTimes(from, read));
    EXPECT_EQ(read.lastWrite, times.lastWrite);
    ASSERT_TRUE(platform::setFileTimes(to, read));
    platform::FileTimes copied;
    ASSERT_TRUE(platform::getFileTimes(to, copied));
    EXPECT_EQ(copied.lastWrite, times.lastWrite);

    uint32_t attributes = 0;
    ASSERT_TRUE(platform::setFileAttributes(to, platform::kAttributeReadOnly));
    ASSERT_TRUE(platform::getFileAttributes(to, attributes));
    EXPECT_TRUE(attributes & platform::kAttributeReadOnly);
    ASSERT_TRUE(platform::setFileAttributes(to, platform::kAttributeNormal));
    ASSERT_TRUE(platform::getFileAttributes(to, attributes));
    EXPECT_FALSE(attributes & platform::kAttributeReadOnly);
}

TEST(Files, FindByPatternAndTemporaryFiles) {
    std::string folder = scratchFolder();
    ASSERT_TRUE(writeFileText(folder + "b.key", "1"));
    ASSERT_TRUE(writeFileText(folder + "a.key", "22"));
    ASSERT_TRUE(writeFileText(folder + "a.txt", "3"));
    ASSERT_TRUE(platform::createFolder(folder + "sub.key"));
    std::vector<platform::FoundFile> found = platform::findFiles(folder, "*.key");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "a.key");
    EXPECT_EQ(found[0].size, 2u);
    EXPECT_EQ(found[1].name, "b.key");
    EXPECT_TRUE(found[2].isFolder);
    EXPECT_TRUE(platform::findFiles(folder + "missing", "*").empty());

    std::string temp = platform::makeTempFile(folder, "QVN");
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(platform::fileExists(temp));
    EXPECT_NE(temp, platform::makeTempFile(folder, "QVN"));
    EXPECT_TRUE(platform::deleteFile(temp));
    EXPECT_FALSE(platform::fileExists(temp));
}

TEST(Files, FileTimeConversion) {
    EXPECT_EQ(platform::fileTimeFromUnix(0), 116444736000000000ULL);
    EXPECT_EQ(platform::unixFromFileTime(platform::fileTimeFromUnix(1234567890)), 1234567890);
}

TEST(Files, MoveReplacingLeavesOnlyTheNewFile) {
    std::string folder = scratchFolder();
    struct Case {
        bool targetExists;
        bool targetReadOnly;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        std::string from = folder + "new.tmp";
        std::string to = folder + "out.bin";
        ASSERT_TRUE(writeFileText(from, "new"));
        if (c.targetExists) {
            ASSERT_TRUE(writeFileText(to, "old"));
            if (c.targetReadOnly) platform::setFileAttributes(to, platform::kAttributeReadOnly);
        }
        ASSERT_TRUE(platform::moveFileReplacing(from, to));
        EXPECT_EQ(readFileText(to), "new");
        EXPECT_FALSE(platform::fileExists(from));
        // Neither the old file nor a name it was moved to stays behind.
        EXPECT_EQ(platform::findFiles(folder, "*").size(), 1u);
        platform::deleteFile(to);
    }
    // A move that cannot happen keeps the old file.
    ASSERT_TRUE(writeFileText(folder + "out.bin", "old"));
    EXPECT_FALSE(platform::moveFileReplacing(folder + "absent", folder + "out.bin"));
    EXPECT_EQ(readFileText(folder + "out.bin"), "old");
    EXPECT_EQ(platform::findFiles(folder, "*").size(), 1u);
}

#ifndef _WIN32
#include <sys/stat.h>
#endif

// The cache of the output a run replaces is a hint to drop: whatever stands under the output's
// name stays as it was, and a FIFO there does not hold the run up.
TEST(Files, OutputCacheDropChangesNothing) {
    std::string folder = scratchFolder();
    std::string input = folder + "in.bin";
    std::string output = folder + "out.bin";
    ASSERT_TRUE(writeFileText(input, "input"));
    ASSERT_TRUE(writeFileText(output, "old output"));
    for (const std::string& old : {output, input, folder + "absent.bin"}) {
        platform::OutputCacheDrop drop(old, input);
        drop.finish();
        drop.finish();  // a second call is harmless, and so is the destructor's
    }
    EXPECT_EQ(readFileText(output), "old output");
    EXPECT_EQ(readFileText(input), "input");
#ifndef _WIN32
    std::string fifo = folder + "fifo.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    { platform::OutputCacheDrop drop(fifo, input); }
    ::unlink(fifo.c_str());
#endif
}

#include "platform/output_replace.h"

// A regular output or a new name is replaced by a rename, a folder is refused, and a finished file
// that may not be moved is staged and stays.
TEST(OutputReplace, RegularFilesAndFolders) {
    std::string folder = scratchFolder();
    const std::string finished = folder + "finished.bin";
    const std::string out = folder + "out.bin";
    EXPECT_EQ(platform::outputKindOf(out), platform::OutputKind::Absent);
    EXPECT_EQ(platform::outputKindOf(folder), platform::OutputKind::Folder);
    EXPECT_EQ(platform::workingFolderFor(out, "elsewhere"), folder);

    ASSERT_TRUE(writeFileText(finished, "signed"));
    EXPECT_EQ(platform::replaceOutput(finished, out, false), platform::ReplaceResult::Replaced);
    EXPECT_EQ(readFileText(out), "signed");
    EXPECT_EQ(readFileText(finished), "signed") << "not movable: left for the caller";
    EXPECT_EQ(platform::outputKindOf(out), platform::OutputKind::RegularFile);
    ASSERT_TRUE(writeFileText(finished, "again"));
    EXPECT_EQ(platform::replaceOutput(finished, out, true), platform::ReplaceResult::Replaced);
    EXPECT_EQ(readFileText(out), "again");
    EXPECT_FALSE(platform::fileExists(finished));

    ASSERT_TRUE(writeFileText(finished, "signed"));
    ASSERT_TRUE(platform::createFolder(folder + "sub"));
    EXPECT_EQ(platform::replaceOutput(finished, folder + "sub", true),
              platform::ReplaceResult::OutputIsFolder);
    EXPECT_TRUE(platform::folderExists(folder + "sub"));
    EXPECT_EQ(readFileText(finished), "signed");
    // Two entries: the finished file and the folder; no staged copy left.
    EXPECT_EQ(platform::findFiles(folder, "*").size(), 3u);
}

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <future>

namespace {

// Reads the FIFO at path to its end, or only the first byte when early is set (then closes it).
std::future<std::string> readFifo(const std::string& path, bool early) {
    return std::async(std::launch::async, [path, early] {
        std::string got;
        int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return got;
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fd, buffer, early ? 1 : sizeof buffer)) > 0) {
            got.append(buffer, static_cast<size_t>(n));
            if (early) break;
        }
        ::close(fd);
        return got;
    });
}

}  // namespace

// A FIFO (also through a link) is written into, not replaced; a reader that goes away early is a
// failed write, not a success and not the end of the process.
TEST(OutputReplace, StreamsAreWrittenInto) {
    std::string folder = scratchFolder();
    const std::string finished = folder + "finished.bin";
    const std::string fifo = folder + "fifo";
    const std::string link = folder + "link";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    EXPECT_EQ(platform::outputKindOf(link), platform::OutputKind::Stream);
    EXPECT_EQ(platform::workingFolderFor(link, "/scratch/"), "/scratch/");

    const std::string big(3 << 20, 'x');  // more than a FIFO holds, so that writes meet the close
    ASSERT_TRUE(writeFileText(finished, big));
    std::future<std::string> whole = readFifo(fifo, false);
    EXPECT_EQ(platform::replaceOutput(finished, link, true), platform::ReplaceResult::Streamed);
    EXPECT_EQ(whole.get(), big);
    EXPECT_TRUE(platform::fileExists(finished)) << "a streamed file is the caller's to remove";

    std::future<std::string> early = readFifo(fifo, true);
    EXPECT_EQ(platform::replaceOutput(finished, fifo, true), platform::ReplaceResult::Failed);
    EXPECT_EQ(early.get(), "x");
    EXPECT_EQ(platform::outputKindOf(fifo), platform::OutputKind::Stream) << "still the FIFO";
    EXPECT_EQ(platform::outputKindOf(link), platform::OutputKind::Stream) << "still the link";
    EXPECT_FALSE(platform::writeIntoStream(finished, finished)) << "a regular file is no stream";
}
#endif
