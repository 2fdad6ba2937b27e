/*
 * Checks the semicolon-separated list of text mode extensions: looking one up, adding, removing,
 * and dropping the oldest entry when the list grows too long.
 */
#include <gtest/gtest.h>

#include "packaging/text_mode_exts.h"

namespace {

TEST(TextModeExtsTest, LookupsIgnoreCaseAndMatchWholeEntries) {
    const std::string list = ".txt;.htm;.html;";
    struct Case {
        const char* ext;
        // "tx" and "ht" are beginnings of entries and "xt" is an end, so a plain substring search
        // would wrongly find them.
        bool found;
    } cases[] = {{"txt", true}, {"TXT", true}, {"Html", true}, {"tx", false},
                 {"ht", false}, {"xt", false}, {"doc", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(isTextModeExtension(list, c.ext), c.found) << c.ext;
}

TEST(TextModeExtsTest, AddAndRemoveKeepOneEntryEach) {
    std::string list = ".txt;.htm;.html;";
    addTextModeExtension(list, "TXT");
    EXPECT_EQ(list, ".txt;.htm;.html;");
    addTextModeExtension(list, "csv");
    EXPECT_EQ(list, ".txt;.htm;.html;.csv;");
    removeTextModeExtension(list, "HTM");
    EXPECT_EQ(list, ".txt;.html;.csv;");
    removeTextModeExtension(list, "doc");
    EXPECT_EQ(list, ".txt;.html;.csv;");
}

TEST(TextModeExtsTest, TheListStaysBelowFiveHundredCharacters) {
    // 498 characters: ".a;" then 99 entries of five characters.
    std::string list = ".a;";
    for (int i = 0; i < 99; ++i) list += ".e" + std::to_string(10 + i % 90) + ";";
    ASSERT_EQ(list.size(), 498u);
    addTextModeExtension(list, "new");
    // ".new;" needs five characters and pushes out the first entry, ".a;", which frees three: 498
    // + 5 - 3 = 500.
    EXPECT_EQ(list.size(), 498u + 5 - 3);
    EXPECT_FALSE(isTextModeExtension(list, "a"));
    EXPECT_TRUE(isTextModeExtension(list, "new"));

    // A stored value that is already longer (edited by hand) still loses one entry per addition.
    std::string stored = ".first;";
    while (stored.size() < 600) stored += ".abc;";
    // Seven characters plus 119 entries of five make 602. Dropping ".first;" and adding ".xyz;"
    // leaves 600, so the list shrinks slowly rather than being cut at once.
    const size_t before = stored.size();
    addTextModeExtension(stored, "xyz");
    EXPECT_EQ(stored.size(), before - 7 + 5);
    EXPECT_TRUE(isTextModeExtension(stored, "xyz"));
    EXPECT_FALSE(isTextModeExtension(stored, "first"));
}

}  // namespace
