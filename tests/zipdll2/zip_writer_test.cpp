/*
 * Tests the archive writer from whole archives down to single records and the deflate pipeline.
 * The fixture builds a tree whose files cover the empty, tiny, incompressible and many-chunk
 * cases, gives each its own time, and makes the scratch folder current so that the relative
 * specification "tree" is found. Archives are then written through a job whose callback gathers
 * the messages, and read back with readArchive. The record tests call the header and rounding
 * functions directly, and the pipeline tests drive the chunk queue without a writer.
 */
#include "zipdll2/zip_writer.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

#ifndef _WIN32
#include <sched.h>
#endif

#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/system_info.h"
#include "tests/support/scratch.h"
#include "tests/zipdll2/zip_reading.h"
#include "zipdll2/deflate_pipeline.h"
#include "zipdll2/zip_records.h"

namespace {

// The fixed seed makes the bytes the same on every run, and random bytes do not deflate, so such a
// member is expected to be stored.
std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Text that deflates well but not trivially: words drawn at random.
std::vector<uint8_t> wordyBytes(size_t n, uint32_t seed) {
    static const char* words[] = {"quorvane ", "signer ", "archive ", "member ",
                                  "deflate ",  "chunk ",  "window ",  "trailer\r\n"};
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        const char* w = words[rng() % 8];
        v.insert(v.end(), w, w + std::char_traits<char>::length(w));
    }
    // The last word usually overshoots n and is cut here to give the exact size.
    v.resize(n);
    return v;
}

class ZipWriterTest : public testing::Test {
  protected:
    void SetUp() override {
        dir = scratchFolder();
        previous = platform::currentDirectory();
        platform::createFolder(dir + "tree");
        platform::createFolder(dir + "tree/folder");
        // Sizes are set around kChunkSize: noise.bin runs into a second chunk and long.txt into a
        // sixth of 77 bytes, so joining chunks is tested for stored and deflated members alike.
        files = {
            {"tree/empty.txt", {}},
            {"tree/short.txt", wordyBytes(1000, 1)},
            {"tree/noise.bin", randomBytes(kChunkSize + 4567, 2)},
            {"tree/folder/long.txt", wordyBytes(5 * kChunkSize + 77, 3)},
            {"tree/folder/tiny.bin", randomBytes(10, 4)},
        };
        int64_t when = 1300000000;
        for (auto& [name, bytes] : files) {
            writeFileBytes(dir + name, bytes);
            platform::FileTimes t;
            t.creation = t.lastAccess = t.lastWrite = platform::fileTimeFromUnix(when);
            platform::setFileTimes(dir + name, t);
            // Keyed without the leading "tree/", which is five characters; lookups have to cut the
            // name the same way.
            times[name.substr(5)] = when;
            when += 86400 + 3;  // odd seconds too: the MS-DOS time keeps only even ones
        }
        platform::setCurrentDirectory(dir);
    }
    void TearDown() override { platform::setCurrentDirectory(previous); }

    ZipJob job(const std::string& archive, int threads) {
        ZipJob j;
        // The archive lies beside tree, not inside it, so it can't become one of its own members.
        j.archivePath = dir + archive;
        j.specs = {"tree"};
        j.recurse = true;
        j.threads = threads;
        j.message = [this](const std::string& text) { messages.push_back(text); };
        return j;
    }

    std::string dir, previous;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::map<std::string, int64_t> times;
    std::vector<std::string> messages;
};

TEST_F(ZipWriterTest, MembersRoundTripWithTheirBytesTimesAndMethods) {
    ASSERT_EQ(writeZipArchive(job("one.zip", 1)), kZipOk);
    std::vector<std::string> oneThread = messages;
    // Without this the second run's messages would be appended to the first's and the comparison
    // below would fail.
    messages.clear();
    ASSERT_EQ(writeZipArchive(job("four.zip", 4)), kZipOk);
    // The chunks join the same way whichever worker deflates them.
    EXPECT_EQ(readFileBytes(dir + "one.zip"), readFileBytes(dir + "four.zip"));
    EXPECT_EQ(messages, oneThread);

    ReadArchive a = readArchive(dir + "four.zip");
    ASSERT_TRUE(a.ok);
    EXPECT_FALSE(a.zip64End);
    std::map<std::string, const ReadMember*> byName;
    // The pointers stay valid because a.members is not changed after this.
    for (const ReadMember& m : a.members) byName[m.name] = &m;
    ASSERT_EQ(a.members.size(), files.size() + 2);  // with tree/ and tree/folder/
    ASSERT_TRUE(byName.count("tree/folder/"));
    EXPECT_EQ(byName["tree/folder/"]->externalAttributes & platform::kAttributeDirectory,
              platform::kAttributeDirectory);
    for (auto& [name, bytes] : files) {
        std::string stored = name;
        ASSERT_TRUE(byName.count(stored)) << stored;
        const ReadMember& m = *byName[stored];
        EXPECT_EQ(m.data, bytes) << stored;
        EXPECT_TRUE(m.crcMatches) << stored;
        EXPECT_EQ(m.unixTime, times[name.substr(5)]) << stored;
        // Unpacks the MS-DOS fields: seven bits of years since 1980, four of month and five of
        // day, then hours, minutes and seconds halved. A date of 0x3E6D gives 31, 3 and 13, which
        // is 13 March 2011.
        platform::LocalTime local{1980 + (m.dosDate >> 9), (m.dosDate >> 5) & 15,
                                  m.dosDate & 31,          m.dosTime >> 11,
                                  (m.dosTime >> 5) & 63,   (m.dosTime & 31) * 2};
        uint64_t back = 0;
        ASSERT_TRUE(platform::fileTimeFromLocalTime(local, back));
        // Rounds the expected time down to an even second: the second file's 1300086403 comes back
        // as 1300086402.
        EXPECT_EQ(platform::unixFromFileTime(back), times[name.substr(5)] / 2 * 2) << stored;
        // Only text with content gets smaller; the empty file and the random ones must fall back
        // to being stored.
        bool shrinks = name.find(".txt") != std::string::npos && !bytes.empty();
        EXPECT_EQ(m.method, shrinks ? kMethodDeflated : kMethodStored) << stored;
    }
    std::vector<std::string> wanted = {"  adding: tree/ (stored 0%)\n",
                                       "  adding: tree/empty.txt (stored 0%)\n",
                                       "  adding: tree/folder/ (stored 0%)\n"};
    for (const std::string& w : wanted) {
        EXPECT_NE(std::find(messages.begin(), messages.end(), w), messages.end()) << w;
    }
    int adding = 0;
    // Searching backwards from position 0 can match only at the start, so this counts the messages
    // with that prefix, one for each member including the folders.
    for (const std::string& text : messages) adding += text.rfind("  adding: ", 0) == 0;
    EXPECT_EQ(adding, static_cast<int>(a.members.size()));
    EXPECT_NE(std::find(messages.begin(), messages.end(), "  adding: tree/noise.bin (stored 0%)\n"),
              messages.end());
}

TEST_F(ZipWriterTest, AnAbortLeavesNothingNewAtThePath) {
    std::atomic<int> stop{0};
    // Stops once after the first message and once after the third, so the abort is seen both early
    // and with several members already reported.
    for (int when : {1, 3}) {
        SCOPED_TRACE(when);
        writeFileText(dir + "kept.zip", "earlier archive");
        ZipJob j = job("kept.zip", 2);
        j.abort = &stop;
        // The previous round left the flag set, which would end this one before its own message
        // count was reached.
        stop = 0;
        int seen = 0;
        j.message = [&](const std::string& text) {
            messages.push_back(text);
            // Raising the flag inside the callback makes the abort fall at a known point of the
            // run instead of depending on timing.
            if (++seen == when) stop = 1;
        };
        EXPECT_EQ(writeZipArchive(j), kZipAborted);
        // The old content must survive, so the new archive may not be written over it before it is
        // complete.
        EXPECT_EQ(readFileText(dir + "kept.zip"), "earlier archive");
        EXPECT_EQ(messages.back(), "\nzip error: Interrupted (aborting)\n");
        EXPECT_EQ(platform::findFiles(dir, "zi*").size(), 0u);  // no scratch file left behind
    }
}

TEST_F(ZipWriterTest, FailuresNameTheArchiveAndLeaveNoFile) {
    struct Case {
        std::string archive;
        std::vector<std::string> specs;
        int result;
        std::string message;
    } cases[] = {
        {dir + "none.zip",
         {"*.none", "missing"},
         kZipNothingToDo,
         "\nzip error: Nothing to do! (" + dir + "none.zip)\n"},
        {dir + "no-such-folder/x.zip",
         {"tree"},
         kZipCreateFailed,
         "\nzip error: Could not create output file (" + dir + "no-such-folder/x.zip)\n"},
    };
    for (const Case& c : cases) {
        messages.clear();
        ZipJob j = job("", 1);
        // Replaces the path that job() built, since the cases carry full paths.
        j.archivePath = c.archive;
        j.specs = c.specs;
        EXPECT_EQ(writeZipArchive(j), c.result) << c.archive;
        ASSERT_FALSE(messages.empty());
        // Only the last message is compared, which leaves room for warnings about unmatched names
        // before it.
        EXPECT_EQ(messages.back(), c.message);
        EXPECT_FALSE(platform::fileExists(c.archive));
    }
}

TEST(ZipRecords, Zip64FieldsAppearExactlyWhereAValueOverflows) {
    EntryRecord e;
    e.name = "big.bin";
    e.method = kMethodDeflated;
    // Both 5 GiB here and 6 GiB for the offset exceed the 32-bit limit of 4294967295, while the
    // compressed size stays below it.
    e.uncompressedSize = 5ull << 30;
    e.compressedSize = 1000;
    e.localHeaderOffset = 6ull << 30;
    std::vector<uint8_t> c = centralHeader(e);
    auto le = [&](size_t at, int w) {
        uint64_t v = 0;
        for (int i = w - 1; i >= 0; --i) v = (v << 8) | c[at + static_cast<size_t>(i)];
        return v;
    };
    EXPECT_EQ(le(6, 2), 45u);           // version needed
    EXPECT_EQ(le(20, 4), 1000u);        // compressed size fits
    EXPECT_EQ(le(24, 4), 0xFFFFFFFFu);  // uncompressed does not
    EXPECT_EQ(le(42, 4), 0xFFFFFFFFu);  // nor the offset
    // The extra field follows the 46 fixed bytes and the 7-byte name, so it starts at 53.
    size_t extra = 46 + e.name.size();
    EXPECT_EQ(le(extra, 2), 1u);
    EXPECT_EQ(le(extra + 2, 2), 16u);  // two values: the uncompressed size and the offset
    EXPECT_EQ(le(extra + 4, 8), 5ull << 30);
    // The offset comes directly after the uncompressed size; the compressed size fits its 32-bit
    // field and takes no place between them.
    EXPECT_EQ(le(extra + 12, 8), 6ull << 30);

    // 65534 is the highest count the classic record can state itself, because 65535 in its 16-bit
    // field marks a value kept in the ZIP64 record.
    std::vector<uint8_t> small = endRecords(65534, 100, 50);
    EXPECT_EQ(small.size(), 22u);
    std::vector<uint8_t> many = endRecords(65535, 100, 50);
    // The ZIP64 end record, its locator and the classic end record, 98 bytes together; the classic
    // count is at 76 + 10 = 86, which is 12 from the end.
    ASSERT_EQ(many.size(), 56u + 20u + 22u);
    EXPECT_EQ(many[0], 0x50);
    EXPECT_EQ(many[3], 0x06);                 // the ZIP64 end record first
    EXPECT_EQ(many[many.size() - 12], 0xFF);  // and the count of the classic record saturated
}

// A name counts only if it has a byte beyond ASCII and is well formed throughout. The lone E9
// opens a three-byte sequence that the dot breaks off. One literal is split because the e after
// \x9F would otherwise be read as another hex digit.
TEST(ZipRecords, NamesOutsideAsciiAreFlaggedOnlyWhenTheyAreUtf8) {
    struct Case {
        const char* name;
        bool flagged;
    } cases[] = {
        {"plain.txt", false},
        {"Gr\xC3\xBC\xC3\x9F"
         "e.txt",
         true},
        {"\xE2\x82\xAC.txt", true},
        {"\xF0\x9F\x98\x80", true},
        {"caf\xE9.txt", false},
        {"\xC0\xAF", false},  // overlong
        {"\xED\xA0\x80", false},
        {"\xE2\x82", false},  // surrogate, cut short
    };
    for (const Case& c : cases) EXPECT_EQ(isUtf8BeyondAscii(c.name), c.flagged) << c.name;
}

// Halves round up: 1000 to 395 saves 60.5 and shows 61, while 396 saves 60.4 and shows 60. Growth
// and empty input give 0, and the last case has sizes whose low 32 bits are all zero, so narrowing
// them would lose the result.
TEST(ZipRecords, PercentSavedRoundsAsInfoZipShowsIt) {
    struct Case {
        uint64_t n, m;
        int percent;
    } cases[] = {{0, 0, 0},       {100, 100, 0},   {100, 120, 0}, {1000, 394, 61},
                 {1000, 395, 61}, {1000, 396, 60}, {200, 1, 100}, {10ull << 32, 5ull << 32, 50}};
    for (const Case& c : cases) EXPECT_EQ(percentSaved(c.n, c.m), c.percent) << c.n << " " << c.m;
}

}  // namespace

namespace {

TEST(DeflatePipeline, FilesThatCannotBeOpenedComeInOrderAsFailedChunks) {
    std::string dir = scratchFolder();
    // Five bytes short of three chunks, so the last chunk is a partial one.
    std::vector<uint8_t> large = randomBytes(3 * kChunkSize - 5, 9);
    writeFileBytes(dir + "small", {1, 2, 3});
    writeFileBytes(dir + "large", large);
    std::vector<ZipMember> members(4);
    members[0].diskPath = dir + "small";
    members[0].size = 3;
    members[1].diskPath = dir + "gone-small";  // vanished after it was listed
    members[1].size = 10;
    members[2].diskPath = dir + "gone-large";
    // The size promises five chunks, yet a file that can't be opened must yield a single failed
    // one that is both first and last.
    members[2].size = 5 * kChunkSize;
    members[3].diskPath = dir + "large";
    members[3].size = large.size();
    // The smallest budget still lets every chunk through, one at a time if need be.
    DeflatePipeline pipeline(members, 6, 3, 0, nullptr);
    std::vector<std::string> seen;
    uint32_t crc = 0;
    uint64_t largeBytes = 0;
    while (std::unique_ptr<Chunk> c = pipeline.next()) {
        // Each chunk becomes its member index plus "!" for a failed open, "<" for the first and
        // ">" for the last, so one comparison checks order and flags together.
        seen.push_back(std::to_string(c->member) + (c->openFailed ? "!" : "") +
                       (c->first ? "<" : "") + (c->last ? ">" : ""));
        if (c->member == 3) {
            // The first chunk's CRC is taken as it is; later ones are joined with crc32_combine,
            // which needs the length of the piece being appended.
            crc = largeBytes == 0 ? c->crc
                                  : static_cast<uint32_t>(crc32_combine(
                                        crc, c->crc, static_cast<z_off_t>(c->size())));
            largeBytes += c->size();
        }
        // Handed back only after its fields have been read, and before the next chunk is asked
        // for.
        pipeline.release(*c);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0<>", "1!<>", "2!<>", "3<", "3", "3>"}));
    EXPECT_EQ(largeBytes, large.size());
    EXPECT_EQ(crc, crc32(0, large.data(), static_cast<uInt>(large.size())));
}

#ifndef _WIN32
// Under taskset (or a container's CPU limit) the writer runs one worker per processor it may use.
TEST(DeflatePipeline, WorkersFollowTheProcessorsTheProcessMayUse) {
    cpu_set_t previous;
    ASSERT_EQ(sched_getaffinity(0, sizeof previous, &previous), 0);
    if (CPU_COUNT(&previous) < 2) GTEST_SKIP() << "needs two processors to narrow to one";
    // The lowest permitted processor need not be number 0, so it is looked up in the mask.
    int first = 0;
    while (!CPU_ISSET(first, &previous)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    std::vector<ZipMember> none;
    size_t workers = 0;
    {
        // With no members there is nothing to deflate; a thread count of 0 leaves the number of
        // workers to the pipeline.
        DeflatePipeline pipeline(none, 6, 0, 1u << 20, nullptr);
        workers = pipeline.workerCount();
    }
    // Restored before the checks, so that later tests get all processors back and the last check
    // sees the full mask again.
    sched_setaffinity(0, sizeof previous, &previous);
    EXPECT_EQ(workers, 1u);
    EXPECT_EQ(platform::processorsAvailable(), static_cast<unsigned>(CPU_COUNT(&previous)));
}
#endif

}  // namespace
