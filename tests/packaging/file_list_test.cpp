/*
 * Checks the text handling behind a list of files to package: counting and splitting the typed
 * specifications, appending entries to the text, and adding a pattern to a file dialog's filter
 * list. Tables give the input and the exact result, with the length limits tried on both sides.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "signer/add_files.h"
#include "packaging/file_list.h"
#include "tests/signer/fixtures.h"

namespace {

// The count doubles as an error code: negative values stand for bad quoting, and splitting must
// then fail as well.
TEST(FileList, CountAndSplitFollowQuotesBlanksAndLineBreaks) {
    struct Case {
        const char* text;
        int count;
        std::vector<std::string> specs;
    } cases[] = {
        {"", 0, {}},
        {"  \r\n \n  ", 0, {}},
        {"a.txt b.txt", 2, {"a.txt", "b.txt"}},
        {"\"C:\\My Files\\*.txt\"", 1, {"C:\\My Files\\*.txt"}},
        {"C:\\My Files\\*.txt", 2, {"C:\\My", "Files\\*.txt"}},
        {"\"a b\"c d", 2, {"a bc", "d"}},
        {"one\r\ntwo\nthree  four", 4, {"one", "two", "three", "four"}},
        {"\"x\ry\"", 2, {"x", "y"}},  // a CR ends a specification even inside quotes
        {"\"\" a", 1, {"a"}},
        {"\"a\nb\"", kFileSpecsLineBreakInQuotes, {}},
        {"\"a b", kFileSpecsUnbalancedQuotes, {}},
        {"a \"b\" \"", kFileSpecsUnbalancedQuotes, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountFileSpecs(c.text), c.count) << c.text;
        std::vector<std::string> specs;
        // The count becomes the limit for the split; an error code is raised to 0 first because it
        // is no usable limit.
        EXPECT_EQ(SplitFileSpecs(c.text, std::max(c.count, 0), specs), c.count >= 0) << c.text;
        if (c.count >= 0) {
            EXPECT_EQ(specs, c.specs) << c.text;
        }
    }
    std::vector<std::string> specs;
    // Three specifications against a limit of two: a list that is too long is refused.
    EXPECT_FALSE(SplitFileSpecs("a b c", 2, specs));
}

TEST(AddFiles, EntriesAreRelativeQuotedAndJoinedUpTo49Characters) {
    // The folder is matched without regard to case; a path outside it, or shorter than it, stays
    // whole.
    EXPECT_EQ(relativeToDefaultFolder("C:\\Data\\Sub\\a.txt", "c:\\data\\"), "Sub\\a.txt");
    EXPECT_EQ(relativeToDefaultFolder("D:\\Other\\a.txt", "C:\\Data\\"), "D:\\Other\\a.txt");
    EXPECT_EQ(relativeToDefaultFolder("C:\\Dat", "C:\\Data\\"), "C:\\Dat");

    // An entry joins the last line while the two lengths add up to at most 49, not counting the
    // blank between them: 40 + 9 stays, 40 + 10 moves to a new line. Earlier lines do not count.
    const std::string line40(40, 'x');
    struct Case {
        std::string before, entry, after;
    } cases[] = {
        {"", "a.txt", " a.txt"},
        {"a.txt", "my file.txt", "a.txt \"my file.txt\""},
        {line40, "123456789", line40 + " 123456789"},       // 49 together: same line
        {line40, "1234567890", line40 + "\r\n1234567890"},  // 50: a new line
        {"old\r\n" + line40, "12345.txt", "old\r\n" + line40 + " 12345.txt"},
        {"x", std::string(60, 'y'), "x\r\n" + std::string(60, 'y')},
    };
    for (const Case& c : cases) {
        std::string text = c.before;
        appendFileListEntry(text, c.entry);
        EXPECT_EQ(text, c.after) << c.entry;
    }
    // A name with a wild card is kept, while a plain name such as main.c gives way to the default
    // pattern. The folder may end in a separator or not.
    EXPECT_EQ(wildCardFieldText(p("C:|Data|Sub"), "*.c", "*.txt", p("C:|DATA|")), p("Sub|*.c"));
    EXPECT_EQ(wildCardFieldText(p("C:|Data|Sub|"), "main.c", "*.txt", p("C:|DATA|")),
              p("Sub|*.txt"));
}

// Packs the texts one after another, each with its NUL. The array starts zeroed, so whole lists
// can be compared with ==; the texts together must fit into it.
FileFilterList filterList(const std::vector<std::string>& texts) {
    FileFilterList f{};
    size_t at = 0;
    for (const std::string& t : texts) {
        std::memcpy(f.data() + at, t.c_str(), t.size() + 1);
        at += t.size() + 1;
    }
    return f;
}

TEST(AddFiles, APatternGoesSecondInTheFilterListOnceAndOnlyWhileThePairsFit) {
    FileFilterList f = filterList({"All Files (*.*)", "*.*", "Text (*.txt)", "*.txt"});
    // The new pattern serves as its own description, so it appears twice.
    EXPECT_TRUE(insertFilterPattern(f, "*.c"));
    EXPECT_EQ(f, filterList({"All Files (*.*)", "*.*", "*.c", "*.c", "Text (*.txt)", "*.txt"}));
    EXPECT_FALSE(insertFilterPattern(f, "*.txt"));  // that pattern is there already
    EXPECT_TRUE(insertFilterPattern(f, "*.TXT"));   // case counts

    // Pairs that would end past byte 497 are dropped, and the rest of the buffer is zero.
    const std::string d(100, 'd'), q(100, 'q');
    // This list takes 8 + 4 x 105 = 428 bytes, so it fits until the new pair pushes the others
    // back by 82.
    FileFilterList full = filterList({"All", "*.*", d, "*.a", d, "*.b", d, "*.c", q, "*.d"});
    ASSERT_TRUE(insertFilterPattern(full, std::string(40, 'p')));
    const std::string p40(40, 'p');
    FileFilterList want = filterList({"All", "*.*", p40, p40, d, "*.a", d, "*.b", d, "*.c"});
    EXPECT_EQ(full, want);  // 8 + 82 + 3 x 105 = 405; q's pair would end at 510

    // 301 + 4 bytes are taken and the new pair needs 2 x 101, which would end at 507, past 497.
    FileFilterList tight = filterList({std::string(300, 'a'), "*.*"});
    EXPECT_FALSE(insertFilterPattern(tight, std::string(100, 'z')));  // would not fit at all
}

}  // namespace
