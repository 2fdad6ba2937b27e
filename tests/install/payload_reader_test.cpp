/*
 * Builds ZIP payloads in memory, sound ones and ones damaged in a chosen way, extracts them
 * through ExtractPayload and checks four traces: the files on disk, the "File:" lines in the
 * uninstall script, the messages, and the calls to the progress window. PayloadTest holds the
 * folders and recorders; its extract writes the payload and runs the extraction, and lines_ then
 * holds that run's script. Messages and window calls pile up over several extractions in one test,
 * so tests that loop clear the messages first and put the current directory back afterwards. The
 * refusal tests put a sound member in front of the bad one or check the script for lines, to show
 * that the archive is judged before anything is written. A last test covers the date conversion on
 * its own.
 */
#include "install/payload_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#ifndef _WIN32
#include <sched.h>
#include <unistd.h>
#endif

#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "tests/install/zip_builder.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

using install::ExtractPayload;
using install::UninstallScript;

namespace {

// A path written with slashes, in the platform's own form.
std::string native(std::string path) {
    // path is a copy and is rewritten in place; where the separator is the slash itself it comes
    // back unchanged.
    for (char& c : path) {
        if (c == '/') c = platform::pathSeparator();
    }
    return path;
}

// Repeatable text: the same seed gives the same string on all platforms, since unsigned arithmetic
// wraps at 32 bits. With seed 1 the first x is 1103527590; x >> 16 is 16838, which leaves 3 modulo
// 7, so the text starts with 'd'.
std::string textOfSize(size_t n, unsigned seed) {
    std::string s;
    s.reserve(n);
    uint32_t x = seed;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        // Words from a small alphabet: compressible, but not trivially.
        s += static_cast<char>('a' + (x >> 16) % 7);
        // A round adds one or two characters, so the loop can end one past n; the resize below
        // trims it.
        if ((x >> 8) % 5 == 0) s += ' ';
    }
    s.resize(n);
    return s;
}

// Repeatable noise that deflate cannot shrink. The top byte of x is taken because the low bits of
// such a generator repeat after a short period.
std::string randomBytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    uint32_t x = seed;
    for (char& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Stands in for the progress window and keeps what it is told, in order, so that a test can
// compare complete sequences rather than a final state.
class RecordingWindow : public install::UnzipWindow {
  public:
    void open(const std::string& t, const std::string& line) override {
        ++opened;
        title = t;
        firstLine = line;
    }
    void close() override { ++closed; }
    void setRange(int low, int high) override {
        rangeLow = low;
        rangeHigh = high;
    }
    void setPosition(int position) override { positions.push_back(position); }
    void setText(const std::string& text) override { texts.push_back(text); }

    int opened = 0;
    int closed = 0;
    std::string title;
    std::string firstLine;
    // -1 shows that setRange was not called, which a 0 could not, 0 being the real lower end.
    int rangeLow = -1;
    int rangeHigh = -1;
    std::vector<int> positions;
    std::vector<std::string> texts;
};

class PayloadTest : public testing::Test {
  protected:
    void SetUp() override {
        // Taken before any extraction changes the current directory; loops in the tests return to
        // it as well.
        previous_ = platform::currentDirectory();
        setup_ = scratchFolder();
        // Only named here, not made: the extraction has to create it, and some tests check that it
        // did not. It ends with a separator, which tests cut off for folder calls.
        install_ = setup_ + "inst" + platform::pathSeparator();
    }
    // Extraction makes the install folder current; the scratch folders must stay removable.
    void TearDown() override { platform::setCurrentDirectory(previous_); }

    // Replaces the payload of an earlier call, so one test can run several archives against the
    // same install folder.
    int extract(const std::string& payload) {
        EXPECT_TRUE(writeFileText(setup_ + "data.sz", payload));
        return extractExisting();
    }

    // Extracts the data.sz already on disk, or runs without one when the test wrote none.
    int extractExisting() {
        // The script lies beside the install folder, not in it, so it does not turn up among the
        // extracted files.
        UninstallScript script = UninstallScript::create(setup_ + "deinst.lst");
        EXPECT_TRUE(script.isOpen());
        int result = ExtractPayload(ui_, &window_, setup_, "data.sz", install_, &script);
        // Holds the lines of the latest run, whereas messages and window calls are left to the
        // tests to clear.
        lines_.clear();
        std::string line;
        // The script was just written, so reading has to start again at the top.
        EXPECT_TRUE(script.rewind());
        while (script.readLine(line)) lines_.push_back(line);
        return result;
    }

    // Takes the name with slashes, as in the archive; the script holds it in the platform's form
    // behind the full install folder.
    std::string fileLine(const std::string& name) { return "File:" + install_ + native(name); }

    std::string previous_;
    std::string setup_;
    std::string install_;
    ui::ScriptedUi ui_;
    RecordingWindow window_;
    std::vector<std::string> lines_;
};

TEST_F(PayloadTest, ExtractsEveryKindOfMemberBehindOtherData) {
    std::string big = textOfSize(300000, 1);    // several output windows and input pieces
    std::string noise = randomBytes(70000, 2);  // deflate falls back to stored blocks
    // Method 0 is stored; members without a method are deflated. With sizesAfterData the sizes and
    // the checksum follow the data, as bit 3 of the ZIP flags announces, so the reader cannot take
    // them from the local header.
    std::vector<ZipMember> members = {
        {.name = "readme.txt", .data = "Read me first.\r\n", .method = 0},
        {.name = "folder/", .data = "", .method = 0},
        {.name = "sub/dir/big.txt", .data = big},
        {.name = "sub/noise.bin", .data = noise},
        {.name = "empty-stored", .data = "", .method = 0},
        {.name = "empty-deflated", .data = ""},
        {.name = "later/deflated-bit3", .data = textOfSize(5000, 3), .sizesAfterData = true},
        {.name = "later/stored-bit3",
         .data = noise.substr(0, 20000),
         .method = 0,
         .sizesAfterData = true},
        {.name = "back\\slash.txt", .data = "x", .method = 0},
    };
    std::string prefix = randomBytes(50000, 4);  // a stub in front of the archive
    std::string payload = buildZip(members, {.prefix = prefix});
    ASSERT_EQ(extract(payload), install::kExtractOk);

    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_TRUE(platform::folderExists(install_ + "folder"));
    std::vector<std::string> expectedLines;
    std::vector<std::string> expectedTexts;
    for (const ZipMember& m : members) {
        // A name ending with a slash is a folder: it is made, but gives neither a script line nor
        // an "Extracting" text.
        if (m.name.back() == '/') continue;
        // A backslash in a member name counts as a separator too, so this member lands in a folder
        // named back.
        std::string name = m.name == "back\\slash.txt" ? "back/slash.txt" : m.name;
        EXPECT_EQ(readFileText(install_ + native(name)), m.data) << m.name;
        expectedLines.push_back(fileLine(name));
        expectedTexts.push_back("Extracting: " + native(name));
    }
    EXPECT_EQ(lines_, expectedLines);

    EXPECT_EQ(window_.opened, 1);
    EXPECT_EQ(window_.closed, 1);
    EXPECT_EQ(window_.title, "Installing files to: " + install_);
    EXPECT_EQ(window_.firstLine, "Decompressing: " + setup_ + "data.sz");
    EXPECT_EQ(window_.texts, expectedTexts);
    EXPECT_EQ(window_.rangeLow, 0);
    EXPECT_EQ(window_.rangeHigh, 128);
    ASSERT_FALSE(window_.positions.empty());
    for (size_t i = 1; i < window_.positions.size(); ++i) {
        // Strictly greater: a position that has not changed is not sent to the window again.
        EXPECT_GT(window_.positions[i], window_.positions[i - 1]);
    }
    EXPECT_LE(window_.positions.back(), 128);
    // Stored bytes count in full, deflated ones in steps of 2,000, against the whole payload.
    EXPECT_GE(window_.positions.back(), 128 * 20000 / static_cast<int>(payload.size()));
    // Pending messages are dispatched once for each member, the folder entry included.
    EXPECT_EQ(ui_.dispatchCount, static_cast<int>(members.size()));
    EXPECT_EQ(platform::currentDirectory(), install_);
}

// The bar follows the bytes read from the payload, never the bytes written: a member that inflates
// a thousandfold moves it by its compressed size only, and data in front of the archive counts in
// the whole but is never read.
TEST_F(PayloadTest, ProgressCountsBytesReadAgainstThePayloadSize) {
    std::vector<ZipMember> members = {
        {.name = "stored.bin", .data = randomBytes(10000, 7), .method = 0},
        {.name = "inflates.txt", .data = std::string(1000000, 'a')},
    };
    std::string payload = buildZip(members, {.prefix = randomBytes(50000, 8)});
    ASSERT_EQ(extract(payload), install::kExtractOk);
    ASSERT_FALSE(window_.positions.empty());
    const uint64_t size = payload.size();
    // The stored member counts byte for byte; the deflated one by 2,000 for each 2,000 of the
    // (at most) one 4,096-byte piece its small stream takes.
    EXPECT_GE(window_.positions.back(), static_cast<int>(128 * 10000 / size));
    EXPECT_LE(window_.positions.back(), static_cast<int>(128 * (10000 + 4000) / size));
}

// Members written on other processors come out as one by one: the same files, script lines,
// messages and bar, also when a member fails halfway through the archive (the later ones then
// left neither as files nor as lines). Run once as it comes and once on one processor.
TEST_F(PayloadTest, MembersWrittenAheadComeOutAsOneByOne) {
    std::vector<ZipMember> members;
    // The two moduli mix noise with text and stored with deflated members. Sizes differ from
    // member to member, so members worked on at the same time finish out of order.
    for (int i = 0; i < 120; ++i) {
        ZipMember m;
        m.name = "many/m" + std::to_string(i) + ".txt";
        m.data = i % 7 == 0 ? randomBytes(3000 + i, 20 + i) : textOfSize(1000 + 97 * i, 40 + i);
        m.method = i % 3 == 0 ? 0 : 8;
        // Member 80 is deflated text with a wrong checksum. The 80 before it and the failed one
        // itself stay, 81 in all; the 39 after it must leave no trace.
        if (i == 80) m.crc = 0x12345678;
        members.push_back(m);
    }
    std::string payload = buildZip(members);
    // All that a run leaves for a user or the uninstaller to see, gathered so that two runs can be
    // compared field by field.
    struct Outcome {
        int result;
        std::vector<std::string> lines, texts, files;
        std::vector<int> positions;
        size_t messages;
    };
    auto run = [&] {
        window_ = RecordingWindow();
        ui_.messages.clear();
        // The order inside the braces matters: initialisers are evaluated from left to right, so
        // extract has finished before lines_ and the window's records are copied. The files and
        // the message count are filled in afterwards.
        Outcome o{extract(payload), lines_, window_.texts, {}, window_.positions, 0};
        o.messages = ui_.messages.size();
        for (const platform::FoundFile& f : platform::findFiles(install_ + "many", "*")) {
            o.files.push_back(f.name + ":" + readFileText(install_ + native("many/" + f.name)));
        }
        // Leaves the install folder, so that the next run starts from the same directory and the
        // folder can be removed.
        platform::setCurrentDirectory(previous_);
        return o;
    };
    Outcome ahead = run();
    EXPECT_EQ(ahead.result, install::kExtractFailed);
    EXPECT_EQ(ahead.lines.size(), 81u);
    EXPECT_EQ(ahead.files.size(), 81u);
    EXPECT_EQ(ahead.messages, 1u);
    EXPECT_EQ(ui_.messages[0].title, "CRC check error!");

#ifndef _WIN32
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    // Picks the first processor this process may use. A fixed number could lie outside the allowed
    // set, and setting the affinity would then fail.
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // Clears what the first run wrote. Otherwise its files would still be there and hide members
    // the second run failed to write.
    for (const platform::FoundFile& f : platform::findFiles(install_ + "many", "*"))
        platform::deleteFile(install_ + native("many/" + f.name));
    platform::removeFolder(install_ + "many");
    Outcome alone = run();
    // The full set is put back before the comparisons, so that later tests do not stay on one
    // processor.
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(alone.result, ahead.result);
    EXPECT_EQ(alone.lines, ahead.lines);
    EXPECT_EQ(alone.texts, ahead.texts);
    EXPECT_EQ(alone.files, ahead.files);
    EXPECT_EQ(alone.positions, ahead.positions);
    EXPECT_EQ(alone.messages, ahead.messages);
#endif
}

// What is in the install folder before stays as it was unless a member before the failed one
// replaced it, and of two members of one name the later wins, on any number of processors.
TEST_F(PayloadTest, FilesAlreadyThereAndRepeatedNamesKeepTheOrder) {
    std::vector<ZipMember> members;
    for (int i = 0; i < 60; ++i) {
        members.push_back({.name = "w/m" + std::to_string(i) + ".txt",
                           .data = textOfSize(2000 + 31 * i, 60 + i)});
    }
    // Members 10 and 45 share a name, far enough apart that the later one could be finished first
    // if the order were not kept.
    members[10].name = members[45].name = "w/twice.txt";
    members[45].data = "the later one";
    ASSERT_TRUE(platform::createFolder(install_.substr(0, install_.size() - 1)));
    ASSERT_TRUE(platform::createFolder(install_ + "w"));
    ASSERT_TRUE(writeFileText(install_ + native("w/m5.txt"), "earlier"));
    ASSERT_TRUE(writeFileText(install_ + native("w/m40.txt"), "earlier"));

    // All members are sound in this first round, so the file at m40 is replaced and the second
    // member named twice.txt wins.
    ASSERT_EQ(extract(buildZip(members)), install::kExtractOk);
    EXPECT_EQ(readFileText(install_ + native("w/twice.txt")), "the later one");
    EXPECT_EQ(readFileText(install_ + native("w/m40.txt")), members[40].data);
    platform::setCurrentDirectory(previous_);

    ASSERT_TRUE(writeFileText(install_ + native("w/m40.txt"), "earlier"));
    // The first round wrote these three, so they are removed to show which of them the second
    // round makes again.
    for (int i : {20, 30, 50}) platform::deleteFile(install_ + native(members[i].name));
    // The second round stops here. Members 0 to 20 give 21 lines; m20 exists with its bad
    // checksum, m30 and m50 are not made, and m40 keeps the text put there before.
    members[20].crc = 1;
    EXPECT_EQ(extract(buildZip(members)), install::kExtractFailed);
    EXPECT_EQ(lines_.size(), 21u);
    EXPECT_EQ(readFileText(install_ + native("w/m5.txt")), members[5].data);
    EXPECT_EQ(readFileText(install_ + native("w/m40.txt")), "earlier");
    EXPECT_TRUE(platform::fileExists(install_ + native("w/m20.txt")));
    EXPECT_FALSE(platform::fileExists(install_ + native("w/m30.txt")));
    EXPECT_FALSE(platform::fileExists(install_ + native("w/m50.txt")));
}

// An archive without members is a success, not a damaged file: the window opens and closes once,
// and the folder is made although nothing goes into it.
TEST_F(PayloadTest, EmptyArchiveMakesOnlyTheInstallFolder) {
    ASSERT_EQ(extract(buildZip({})), install::kExtractOk);
    EXPECT_TRUE(platform::folderExists(install_.substr(0, install_.size() - 1)));
    EXPECT_TRUE(platform::findFiles(install_, "*").empty());
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(window_.opened, 1);
    EXPECT_EQ(window_.closed, 1);
}

// A cut name could collapse two members into one, the second overwriting the first: a name longer
// than 260 characters (or holding a NUL) is refused before anything is written, one of 260 is taken
// as it is.
TEST_F(PayloadTest, NamesThatWouldBeCutAreRefused) {
    // Each round adds nine characters. 28 rounds give 252, the first total not below 251, and
    // eight letters z fill up to 260. Splitting into short folders keeps each part within the
    // limit for a single name.
    std::string longest;
    while (longest.size() < 251) longest += "abcdefgh/";
    longest += std::string(260 - longest.size(), 'z');
    ASSERT_EQ(longest.size(), 260u);
    struct Case {
        const char* what;
        // For the name with a NUL the table passes a length, because a std::string made from the
        // literal alone would end at the NUL and be a plain first.txt.
        std::string name;
    } cases[] = {{"261 characters", longest + "x"},
                 {"300 characters", longest + std::string(40, 'y')},
                 {"a NUL inside", std::string("first.txt\0second", 17)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.messages.clear();
        // ok.txt comes first and is sound. That it is missing afterwards shows that the names are
        // checked before the first write.
        std::string payload = buildZip({{.name = "ok.txt", .data = "fine", .method = 0},
                                        {.name = c.name, .data = "second", .method = 0}});
        EXPECT_EQ(extract(payload), install::kExtractFailed);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].title, "Invalid File Name!");
        EXPECT_TRUE(lines_.empty());
        EXPECT_FALSE(platform::fileExists(install_ + "ok.txt"));
        platform::setCurrentDirectory(previous_);
    }
    int result = extract(buildZip({{.name = longest, .data = "long", .method = 0}}));
    // ASSERT, as the next line indexes the vector.
    ASSERT_FALSE(lines_.empty());
    EXPECT_EQ(lines_[0], fileLine(longest));
#ifdef _WIN32
    // Beside the install folder the name passes the Windows path limit; only the listing counts.
    (void)result;
#else
    EXPECT_EQ(result, install::kExtractOk);
    EXPECT_EQ(readFileText(install_ + longest), "long");
#endif
}

// A member ends at its declared size: a small declaration that inflates to much more, a stored
// member with more or fewer bytes than declared, are damaged archives, with the CRC message.
TEST_F(PayloadTest, DeclaredSizesAreEnforced) {
    // 4 << 20 is 4,194,304 bytes, which deflate shrinks to a few thousand.
    const std::string big(4 << 20, 'x');
    // data sets the declared size and, unless crc is given, the checksum, while rawData is what
    // really lies in the archive. The checksums fit the bytes up to the shorter end, so the size
    // alone gives the damage away: a reader that stopped quietly after 100 bytes would find a
    // matching CRC.
    struct Case {
        const char* what;
        ZipMember member;
    } cases[] = {
        {"100 bytes declared, 4 MiB inflated",
         {.name = "bomb.bin", .data = std::string(100, 'x'), .rawData = deflateRaw(big)}},
        {"the same with the sizes after the data",
         {.name = "bomb.bin",
          .data = std::string(100, 'x'),
          .sizesAfterData = true,
          .rawData = deflateRaw(big)}},
        {"stored, more bytes than declared",
         {.name = "more.bin", .data = "abc", .method = 0, .rawData = "abcdef"}},
        {"deflated, fewer bytes than declared",
         {.name = "fewer.bin",
          .data = "abcdef",
          .crc = crc32Of("abc"),
          .rawData = deflateRaw("abc")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.messages.clear();
        EXPECT_EQ(extract(buildZip({c.member})), install::kExtractFailed);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].title, "CRC check error!");
        uint64_t size = 0;
        // The file stays on disk after the failure, so its size can show how far the writing went.
        ASSERT_TRUE(platform::getFileSize(install_ + c.member.name, size));
        EXPECT_LE(size, c.member.data.size()) << "nothing beyond the declared size is written";
        platform::setCurrentDirectory(previous_);
    }
}

// Central entries whose local headers overlap would write one member several times (a small
// archive filling the disk): the archive is refused as damaged before anything is written.
TEST_F(PayloadTest, EntriesSharingAMemberAreRefused) {
    std::vector<ZipMember> members = {{.name = "a.txt", .data = std::string(1000, 'a')}};
    for (int i = 0; i < 7; ++i) {
        // Offset 0 is the local header of a.txt, so the seven copies all point at the same 1,000
        // bytes under names of their own.
        members.push_back({.name = "copy" + std::to_string(i) + ".txt", .localOffset = 0});
    }
    EXPECT_EQ(extract(buildZip(members)), install::kExtractFailed);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Error reading zip file!");
    EXPECT_TRUE(lines_.empty());
    EXPECT_FALSE(platform::fileExists(install_ + "a.txt"));
    platform::setCurrentDirectory(previous_);

    // An offset into the middle of the first member's data overlaps too.
    ui_.messages.clear();
    // A local header takes 30 bytes and the name a.txt five, so without further fields the data
    // runs from 35 to 1035 and offset 100 lies inside it.
    EXPECT_EQ(extract(buildZip({{.name = "a.txt", .data = std::string(1000, 'a'), .method = 0},
                                {.name = "b.txt", .data = "b", .localOffset = 100}})),
              install::kExtractFailed);
    EXPECT_TRUE(lines_.empty());
}

#ifndef _WIN32
// Links already in the install folder are never written through: one named like a member, and a
// linked folder on a member's path, both pointing outside.
TEST_F(PayloadTest, LinksInTheInstallFolderAreNotFollowed) {
    const std::string outside = setup_ + "outside" + platform::pathSeparator();
    ASSERT_TRUE(platform::createFolder(outside.substr(0, outside.size() - 1)));
    ASSERT_TRUE(writeFileText(outside + "victim.txt", "victim"));
    ASSERT_TRUE(platform::createFolder(install_.substr(0, install_.size() - 1)));
    ASSERT_EQ(symlink((outside + "victim.txt").c_str(), (install_ + "member.txt").c_str()), 0);
    // The link's target is given without the closing separator.
    ASSERT_EQ(symlink(outside.substr(0, outside.size() - 1).c_str(), (install_ + "linked").c_str()),
              0);
    // Three ways out: the member is itself a link, its folder is a link, or a new folder would be
    // made behind the link. The third must fail before the folder exists.
    for (const char* name : {"member.txt", "linked/victim.txt", "linked/sub/new.txt"}) {
        SCOPED_TRACE(name);
        ui_.messages.clear();
        EXPECT_EQ(extract(buildZip({{.name = name, .data = "overwritten", .method = 0}})),
                  install::kExtractFailed);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].title, "Invalid File Name!");
        // Checked by content, since writing through the link would leave the link itself
        // unchanged.
        EXPECT_EQ(readFileText(outside + "victim.txt"), "victim");
        EXPECT_FALSE(platform::folderExists(outside + "sub")) << "no folder made through the link";
        platform::setCurrentDirectory(previous_);
    }
}
#endif

struct BadPayload {
    const char* what;
    std::string payload;
    // 2 is what kExtractFailed stands for and 1 what kUnknownMethod does; the tests further down
    // use the names.
    int result;
    std::vector<std::string> titles;  // of the messages shown, in order
    // Empty where the archive is refused from its headers. A failure while the data is read lists
    // the member, because its file has been started and the uninstaller must be able to remove it.
    std::vector<std::string> listed;  // member names in the script
};

TEST_F(PayloadTest, BadPayloadsGiveTheirCodeAndListWhatWasWritten) {
    std::string good = buildZip({{.name = "a.txt", .data = "aaa"}});
    std::string bigComment = good;
    // The last two bytes of the end record are the comment's length, low byte first: 40 9C is
    // 0x9C40, or 40,000. The length thus fits the comment, and the record is merely too far from
    // the end of the file to be found.
    bigComment.replace(bigComment.size() - 2, 2, std::string("\x40\x9C", 2));  // 40,000
    bigComment += std::string(40000, 'c');
    std::string shortStored = textOfSize(9000, 5);
    // Half of a sound stream: it decodes well at first and then runs out of input.
    std::string truncated = deflateRaw(textOfSize(50000, 6));
    truncated.resize(truncated.size() / 2);
    // The member's data is put behind the end record, so cutting the file's end shortens the data
    // and leaves the directory readable. 8,000 of the 9,000 declared bytes remain.
    std::string shortStoredCut =
        buildZip({{.name = "s.txt", .data = shortStored, .method = 0}}, {.membersAfterEnd = true});
    shortStoredCut.resize(shortStoredCut.size() - 1000);

    // The end record has 22 bytes, so 4 + 17 is one too few. In the damaged stream the first byte
    // FF announces block type 3, which deflate reserves, so decoding fails at once.
    std::vector<BadPayload> cases = {
        {"empty", "", 2, {}, {}},
        {"shorter than an end record",
         std::string("PK\x05\x06", 4) + std::string(17, '\0'),
         2,
         {},
         {}},
        {"end record behind a 40,000-byte comment", bigComment, 2, {}, {}},
        // A header that cannot be read ends it before anything is written.
        {"more entries than the directory holds",
         buildZip({{.name = "a.txt", .data = "aaa"}}, {.entries = 2}),
         2,
         {},
         {}},
        {"local offset past the end",
         buildZip({{.name = "a.txt", .data = "aaa"}, {.name = "b.txt", .localOffset = 0x7FFFFFF0}}),
         2,
         {},
         {}},
        {"local header with a wrong signature",
         buildZip({{.name = "a.txt", .data = "aaa"}, {.name = "b.txt", .badLocalSignature = true}}),
         2,
         {},
         {}},
        {"damaged deflate stream",
         buildZip(
             {{.name = "d.bin", .data = "abc", .rawData = std::string("\xFF\xFF\xFF\xFF", 4)}}),
         2,
         {},
         {"d.bin"}},
        {"deflate stream ending with the file",
         buildZip({{.name = "t.txt", .data = "x", .rawData = truncated}},
                  {.membersAfterEnd = true}),
         2,
         {},
         {"t.txt"}},
        {"stored member ending with the file", shortStoredCut, 2, {}, {"s.txt"}},
        {"CRC mismatch",
         buildZip({{.name = "c.txt", .data = "data", .crc = 0x12345678}}),
         2,
         {"CRC check error!"},
         {"c.txt"}},
        {"bzip2 method",
         buildZip({{.name = "z.bz2", .data = "x", .method = 12, .rawData = "BZh9"}}),
         1,
         {"Unknown Compression Method!"},
         {"z.bz2"}},
    };
    for (const BadPayload& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.messages.clear();
        // Most of these failures show no message of their own, so the code returned is what the
        // caller has to go by.
        EXPECT_EQ(extract(c.payload), c.result);
        std::vector<std::string> titles;
        for (const ui::Message& m : ui_.messages) titles.push_back(m.title);
        EXPECT_EQ(titles, c.titles);
        std::vector<std::string> listed;
        for (const std::string& name : c.listed) listed.push_back(fileLine(name));
        // Comparing complete lists also proves that members which were not reached are not listed.
        EXPECT_EQ(lines_, listed);
        platform::setCurrentDirectory(previous_);
    }
}

// extractExisting is called without extract, so there is no data.sz. The failure comes before the
// folder is made and the window opened, and telling the user is left to the caller.
TEST_F(PayloadTest, MissingPayloadChangesNothing) {
    EXPECT_EQ(extractExisting(), install::kExtractFailed);
    EXPECT_FALSE(platform::folderExists(install_.substr(0, install_.size() - 1)));
    EXPECT_EQ(window_.opened, 0);
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(PayloadTest, CrcMismatchLeavesTheFileWithItsMessage) {
    ASSERT_EQ(extract(buildZip({{.name = "sub/c.txt", .data = "data", .crc = 1}})),
              install::kExtractFailed);
    ASSERT_EQ(ui_.messages.size(), 1u);
    // The message names the member relative to the install folder, in the platform's form.
    EXPECT_EQ(ui_.messages[0].text, native("sub/c.txt"));
    EXPECT_EQ(ui_.messages[0].icon, ui::Icon::Error);
    // The damaged file is kept as written; removing it is the business of whoever runs the script
    // that lists it.
    EXPECT_EQ(readFileText(install_ + native("sub/c.txt")), "data");
    // The window is closed on the failure path too.
    EXPECT_EQ(window_.closed, 1);
}

TEST_F(PayloadTest, UnknownMethodNamesTheFile) {
    // Method 14 is a valid ZIP method that is not supported here. It has a code of its own, apart
    // from a damaged archive.
    ASSERT_EQ(extract(buildZip({{.name = "m.dat", .data = "x", .method = 14}})),
              install::kUnknownMethod);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "m.dat");
    EXPECT_EQ(ui_.messages[0].icon, ui::Icon::Error);
}

// Every folder is made before the first file is written: one that cannot be made (a file is in its
// place, or an earlier member would write one there) ends the extraction with nothing written.
TEST_F(PayloadTest, FolderThatCannotBeMadeGives53) {
    ASSERT_TRUE(platform::createFolder(install_.substr(0, install_.size() - 1)));
    ASSERT_TRUE(writeFileText(install_ + "blocker", "a file where a folder should go"));
    // The first archive meets a file already on disk. In the second the conflict is within the
    // archive: member is a file and also the folder of a later entry, which can be seen before
    // anything is written.
    std::string payloads[] = {
        buildZip({{.name = "first.txt", .data = "1", .method = 0},
                  {.name = "blocker/inner/x.txt", .data = "x"}}),
        buildZip({{.name = "first.txt", .data = "1", .method = 0},
                  {.name = "member", .data = "a file"},
                  {.name = "member/x.txt", .data = "x"}}),
    };
    const char* folders[] = {"blocker", "member"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(folders[i]);
        ui_.messages.clear();
        ASSERT_EQ(extract(payloads[i]), install::kFolderNotMade);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].title, "Error Creating Directory");
        // The text is the folder's path relative to the install folder, the same in both cases
        // although one obstacle is on disk and the other is not.
        EXPECT_EQ(ui_.messages[0].text, folders[i]);
        EXPECT_TRUE(lines_.empty());
        EXPECT_FALSE(platform::fileExists(install_ + "first.txt"));
        platform::setCurrentDirectory(previous_);
    }
}

TEST_F(PayloadTest, InstallFolderThatCannotBeMadeGives2) {
    // A plain file takes the very name of the install folder. Unlike for folders inside it, the
    // code is the general failure, the message gives the full path, and the window has not been
    // opened yet.
    ASSERT_TRUE(writeFileText(setup_ + "inst", "a file"));
    EXPECT_EQ(extract(buildZip({{.name = "a.txt", .data = "a"}})), install::kExtractFailed);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, "Error Creating Directory");
    EXPECT_EQ(ui_.messages[0].text, setup_ + "inst");
    EXPECT_EQ(window_.opened, 0);
}

TEST_F(PayloadTest, NamesLeavingTheInstallFolderAreRefused) {
    // In groups: climbing out with either separator, absolute paths, drive letters with and
    // without a root, parts made of dots and blanks, and device names. Windows drops dots and
    // blanks at the end of a part, so ".. " would act like "..", and it takes a device name for
    // the device even with an extension.
    const char* names[] = {"../evil.txt",
                           "sub/../../evil.txt",
                           "..\\evil.txt",
                           "/abs.txt",
                           "\\abs.txt",
                           "C:\\evil.txt",
                           "C:evil.txt",
                           "sub/.. /x.txt",
                           "sub/.../x.txt",
                           "../",
                           ".",
                           "sub/.",
                           "sub/. ",
                           "CON",
                           "sub/aux.txt",
                           "nul .tar.gz",
                           "COM1",
                           "lpt9.log"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ui_.messages.clear();
        std::string payload = buildZip({{.name = "ok.txt", .data = "fine", .method = 0},
                                        {.name = name, .data = "bad", .method = 0}});
        EXPECT_EQ(extract(payload), install::kExtractFailed);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].title, "Invalid File Name!");
        // The name is looked for in the form memberPath gives it, since that is what would have
        // been used as a path.
        EXPECT_NE(ui_.messages[0].text.find(install::memberPath(name)), std::string::npos);
        EXPECT_TRUE(lines_.empty());
        EXPECT_FALSE(platform::fileExists(install_ + "ok.txt"));
        // setup_ is the parent of the install folder, which is where ../evil.txt would have
        // landed.
        EXPECT_FALSE(platform::fileExists(setup_ + "evil.txt"));
        platform::setCurrentDirectory(previous_);
    }
    // Dots inside names are fine.
    EXPECT_TRUE(install::staysInInstallFolder(native("a..b/.hidden/x..")));
    EXPECT_TRUE(install::staysInInstallFolder(native("./x")));
    // Device names only as a whole base: these are ordinary files.
    for (const char* name : {"console.txt", "com10", "com0", "sub/auxiliary", "lpt.txt", "a.con"})
        EXPECT_TRUE(install::staysInInstallFolder(native(name))) << name;
}

TEST_F(PayloadTest, MakeFoldersStopsAtTheLength) {
    std::string base = setup_;
    std::string path = base + native("x/y/z/file.txt");
    // The length ends just before "z/", so the part considered is the base and x/y/ with its
    // separator.
    size_t length = path.find(native("z/"));
    EXPECT_EQ(install::MakeFolders(ui_, path, length), install::kExtractOk);
    EXPECT_TRUE(platform::folderExists(base + native("x/y")));
    EXPECT_FALSE(platform::folderExists(base + native("x/y/z")));
    // With the whole length, x and y are already there and are accepted. What follows the last
    // separator is the file's name and is not made as a folder.
    EXPECT_EQ(install::MakeFolders(ui_, path, path.size()), install::kExtractOk);
    EXPECT_TRUE(platform::folderExists(base + native("x/y/z")));
    EXPECT_FALSE(platform::fileExists(path));
    EXPECT_TRUE(ui_.messages.empty());
}

#ifndef _WIN32
// MS-DOS times are local: the same header gives different UTC times in different zones and
// seasons. (Under Wine the zone is the machine's; the end-to-end test compares with real files.)
TEST_F(PayloadTest, MemberTimesAreLocalTime) {
    const char* previousZone = std::getenv("TZ");
    // Copied, because setenv may invalidate the pointer from getenv. After that previousZone only
    // tells whether TZ was set at all.
    std::string saved = previousZone ? previousZone : "";
    // Central European time: one hour ahead of UTC, two in summer, from the last Sunday in March
    // to the last one in October. The rule is spelled out, so no zone files are needed.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    // The time 0x6B4F splits into 13 hours (top five bits), 26 minutes (next six) and 15 steps of
    // two seconds. The date 0x52EF holds 41 years after 1980, month 7 and day 15; 0x522F differs
    // just in the month.
    std::string payload = buildZip({
        {.name = "summer",
         .data = "s",
         .dosTime = 0x6B4F,
         .dosDate = 0x52EF},  // 2021-07-15 13:26:30
        {.name = "winter",
         .data = "w",
         .dosTime = 0x6B4F,
         .dosDate = 0x522F},  // 2021-01-15 13:26:30
        {.name = "no-date", .data = "n", .dosTime = 0, .dosDate = 0},
    });
    // Kept in a variable, so that the zone is restored before an ASSERT can end the test;
    // otherwise later tests would run in the changed zone.
    int result = extract(payload);
    if (previousZone) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    ASSERT_EQ(result, install::kExtractOk);
    platform::FileTimes times;
    ASSERT_TRUE(platform::getFileTimes(install_ + "summer", times));
    EXPECT_EQ(platform::unixFromFileTime(times.lastWrite), 1626348390);  // 11:26:30 UTC
    ASSERT_TRUE(platform::getFileTimes(install_ + "winter", times));
    // One hour off UTC instead of two: the offset must be the one valid on the member's date, not
    // today's.
    EXPECT_EQ(platform::unixFromFileTime(times.lastWrite), 1610713590);  // 12:26:30 UTC
    // A date of zero has month 0 and day 0, which is no calendar day. The conversion refuses it,
    // and the extraction goes on without setting a time.
    ASSERT_TRUE(platform::getFileTimes(install_ + "no-date", times));
    EXPECT_GT(platform::unixFromFileTime(times.lastWrite), 1626348390);  // left as written: now
}
#endif

// One wrong part is enough for a refusal; it is not carried over into the next day or minute. 29
// February passes in 2024 and fails in 2023, and the row with month and day 0 is what an empty
// MS-DOS date turns into.
TEST(LocalTime, ImpossibleDatesAreRefused) {
    uint64_t t = 0;
    EXPECT_TRUE(platform::fileTimeFromLocalTime({2024, 2, 29, 23, 59, 58}, t));
    EXPECT_FALSE(platform::fileTimeFromLocalTime({2023, 2, 29, 12, 0, 0}, t));
    EXPECT_FALSE(platform::fileTimeFromLocalTime({1980, 0, 0, 0, 0, 0}, t));
    EXPECT_FALSE(platform::fileTimeFromLocalTime({2021, 7, 15, 24, 0, 0}, t));
    EXPECT_FALSE(platform::fileTimeFromLocalTime({2021, 7, 15, 12, 0, 62}, t));
}

}  // namespace
