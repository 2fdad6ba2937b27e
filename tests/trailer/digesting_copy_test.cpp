#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "trailer/digesting_copy.h"
#include "trailer/file_digest.h"

namespace {

std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    // Runs of blanks and controls among printable bytes, so that text mode folds something.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 31 + i / 97) % 0x90);
    return bytes;
}

std::string digestText(const uint8_t digest[16]) { return std::string(digest, digest + 16); }

// Sizes around the copier's chunks, the largest file copied on the calling thread, and the
// copying thread's ring of eight chunks.
TEST(DigestingCopy, CopiesEveryByteAndDigestsThemOnTheWay) {
    const size_t chunk = kDigestingCopyChunk;
    const size_t oneThread = static_cast<size_t>(kDigestingCopyOnCallingThreadUpTo);
    for (size_t size : {size_t{0}, size_t{1}, chunk - 1, chunk, chunk + 1, oneThread, oneThread + 1,
                        8 * chunk, 9 * chunk + 3, 20 * chunk}) {
        for (bool textMode : {false, true}) {
            std::string folder = scratchFolder();
            std::vector<uint8_t> content = pattern(size);
            ASSERT_TRUE(writeFileBytes(folder + "in", content));
            ASSERT_TRUE(writeFileBytes(folder + "out", {}));
            DigestPrefix prefix(textMode);
            ASSERT_TRUE(copyWithDigest(folder + "in", folder + "out", prefix)) << size;
            EXPECT_EQ(readFileBytes(folder + "out"), content) << size;
            EXPECT_EQ(prefix.bytes(), static_cast<int64_t>(size));
            // The prefix stands for the whole copy: the digest reads nothing more and agrees
            // with one that reads the file itself.
            uint8_t withPrefix[16], read[16];
            EXPECT_EQ(fileDigest(folder + "out", withPrefix, textMode, {}, &prefix),
                      static_cast<int64_t>(size));
            EXPECT_EQ(fileDigest(folder + "out", read, textMode), static_cast<int64_t>(size));
            EXPECT_EQ(digestText(withPrefix), digestText(read)) << size << " text " << textMode;
        }
    }
}

// On the calling thread and on the copying thread.
TEST(DigestingCopy, ReportsProgressAndStopsOnAnAbort) {
    const int64_t chunk = static_cast<int64_t>(kDigestingCopyChunk);
    for (int64_t chunks : {3, 5}) {
        ASSERT_EQ(chunks * chunk < kDigestingCopyOnCallingThreadUpTo, chunks == 3);
        const int64_t size = chunks * chunk + 5;
        std::string folder = scratchFolder();
        ASSERT_TRUE(writeFileBytes(folder + "in", pattern(static_cast<size_t>(size))));
        ASSERT_TRUE(writeFileBytes(folder + "out", {}));
        std::vector<int64_t> done;
        signAbortRequested.store(1);  // left over from an earlier run: cleared at the start
        DigestPrefix whole(false);
        EXPECT_EQ(copyWithDigest(folder + "in", folder + "out", whole,
                                 [&](int64_t d, int64_t total) {
                                     EXPECT_EQ(total, size);
                                     done.push_back(d);
                                 }),
                  CopyResult::Copied);
        std::vector<int64_t> expected;
        for (int64_t i = 1; i <= chunks; ++i) expected.push_back(i * chunk);
        expected.push_back(size);
        EXPECT_EQ(done, expected);

        // The user confirms an abort during the second report.
        ASSERT_TRUE(writeFileBytes(folder + "out", {}));
        DigestPrefix cut(false);
        int reports = 0;
        EXPECT_EQ(copyWithDigest(folder + "in", folder + "out", cut,
                                 [&](int64_t, int64_t) {
                                     if (++reports == 2) signAbortRequested.store(1);
                                 }),
                  CopyResult::Aborted);
        EXPECT_EQ(reports, 2);
        signAbortRequested.store(0);
    }
}

TEST(DigestingCopy, FailsWhenEitherFileCannotBeOpened) {
    std::string folder = scratchFolder();
    ASSERT_TRUE(writeFileBytes(folder + "in", pattern(10)));
    DigestPrefix prefix(false);
    EXPECT_FALSE(copyWithDigest(folder + "absent", folder + "in", prefix));
    EXPECT_FALSE(copyWithDigest(folder + "in", folder + "no-such-folder/out", prefix));
}

}  // namespace
