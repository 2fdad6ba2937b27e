/*
 * Exercises the settings store through keys below HKEY_CURRENT_USER: values written through one
 * handle and read through another, the difference between creating and opening a path, and the
 * deletion of keys. Outside Windows the store is a text file named by QVN_SETTINGS_FILE, and the
 * last test feeds it good and bad files to see which ones it agrees to rewrite. Each test works
 * under a leaf of its own from testKeyPath.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "platform/system_info.h"
#include "tests/support/scratch.h"

namespace {

using platform::RootKey;
using platform::SettingsKey;

// A key of this test program's own, so runs side by side never meet.
std::string testKeyPath(const char* leaf) {
    // Built on the first call and kept, so that later calls share one base although the clock has
    // moved on.
    static const std::string base = "Software\\QVNTests\\run" +
                                    std::to_string(platform::nowSeconds()) + "_" +
                                    std::to_string(reinterpret_cast<uintptr_t>(&base) % 100000);
    return base + "\\" + leaf;
}

}  // namespace

TEST(SettingsStore, TextAndNumberValuesRoundTripAndCompareWithoutCase) {
    std::string path = testKeyPath("values");
    SettingsKey key = SettingsKey::create(RootKey::CurrentUser, path);
    ASSERT_TRUE(key.isOpen());
    EXPECT_TRUE(key.writeText("UnnotaXinfo", "C:\\with \"quotes\" and \\ back"));
    EXPECT_TRUE(key.writeNumber("SerialNumber", -5));
    EXPECT_TRUE(key.writeNumber("Big", 0x7FFFFFFF));
    EXPECT_TRUE(key.writeText("Lines", "first\r\nsecond\nthird\\n"));

    // The first handle stays open, so this also shows that values can be read elsewhere without
    // closing the key that wrote them.
    SettingsKey again = SettingsKey::open(RootKey::CurrentUser, path);
    ASSERT_TRUE(again.isOpen());
    std::string text;
    EXPECT_TRUE(again.readText("UNNOTAXINFO", text));
    EXPECT_EQ(text, "C:\\with \"quotes\" and \\ back");
    int32_t n = 0;
    EXPECT_TRUE(again.readNumber("serialnumber", n));
    EXPECT_EQ(n, -5);
    EXPECT_TRUE(again.readNumber("Big", n));
    EXPECT_EQ(n, 0x7FFFFFFF);
    EXPECT_TRUE(again.readText("Lines", text));
    EXPECT_EQ(text, "first\r\nsecond\nthird\\n") << "line ends inside a value survive";

    // Values of the other type, missing ones and too long texts count as absent.
    EXPECT_FALSE(again.readNumber("UnnotaXinfo", n));
    EXPECT_FALSE(again.readText("SerialNumber", text));
    EXPECT_FALSE(again.readText("Missing", text));
    // The stored text is longer than the limit of 5, and the read fails instead of returning a
    // shortened value.
    EXPECT_FALSE(again.readText("UnnotaXinfo", text, 5));

    // The name differs only in case, so this replaces the existing value instead of adding a
    // second one, and the older handle sees the new text.
    EXPECT_TRUE(again.writeText("unnotaxinfo", "replaced"));
    EXPECT_TRUE(key.readText("UnnotaXinfo", text));
    EXPECT_EQ(text, "replaced");
    EXPECT_TRUE(key.deleteValue("UnnotaXinfo"));
    EXPECT_FALSE(key.readText("UnnotaXinfo", text));
}

TEST(SettingsStore, OpeningAMissingLevelFails) {
    std::string path = testKeyPath("present");
    // Creating makes the levels in between too: only the deeper path is asked for, yet its parent
    // opens afterwards. Opening creates nothing, so the absent level still fails below.
    ASSERT_TRUE(SettingsKey::create(RootKey::CurrentUser, path + "\\deeper").isOpen());
    EXPECT_TRUE(SettingsKey::open(RootKey::CurrentUser, path).isOpen());
    EXPECT_FALSE(SettingsKey::open(RootKey::CurrentUser, path + "\\absent").isOpen());
    EXPECT_FALSE(SettingsKey::open(RootKey::CurrentUser, path + "\\absent\\deeper").isOpen());
}

TEST(SettingsStore, DeletingAKeyRefusesOneWithSubkeys) {
    std::string path = testKeyPath("tree");
    ASSERT_TRUE(SettingsKey::create(RootKey::CurrentUser, path + "\\child").isOpen());
    // The refusal must leave the tree whole. Once the child has been deleted by itself, the same
    // call on the parent succeeds.
    EXPECT_FALSE(platform::deleteSettingsKey(RootKey::CurrentUser, path));
    std::vector<std::string> names = SettingsKey::open(RootKey::CurrentUser, path).subkeyNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "child");
    EXPECT_TRUE(platform::deleteSettingsKey(RootKey::CurrentUser, path + "\\child"));
    EXPECT_FALSE(SettingsKey::open(RootKey::CurrentUser, path + "\\child").isOpen());
    EXPECT_TRUE(SettingsKey::open(RootKey::CurrentUser, path).isOpen());
    EXPECT_TRUE(platform::deleteSettingsKey(RootKey::CurrentUser, path));
    EXPECT_FALSE(SettingsKey::open(RootKey::CurrentUser, path).isOpen());
}

#ifndef _WIN32
// A settings file that cannot be read is never rewritten: rewriting it from what little was
// understood would lose every other value. Files this store or a registry export writes read.
TEST(SettingsStore, AFileThatCannotBeReadIsNeverOverwritten) {
    const std::string saved = std::getenv("QVN_SETTINGS_FILE");
    const std::string file = scratchFolder() + "settings.reg";
    setenv("QVN_SETTINGS_FILE", file.c_str(), 1);
    // The random bytes hold a zero byte, so that text is given its length of 7; without it the
    // string would end after the first byte.
    struct Case {
        const char* what;
        std::string text;
        bool readable;
    } cases[] = {
        {"random bytes", std::string("\x8F\x00\x13\xFEQ\x01\x02", 7), false},
        {"plain text", "just some text\n", false},
        {"a key without its ]", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\r\n\"A\"=dword:1\r\n",
         false},
        {"a value before any key", "REGEDIT4\r\n\"A\"=\"x\"\r\n", false},
        {"a line that is no value", "REGEDIT4\r\n[HKEY_CURRENT_USER\\S]\r\nnonsense\r\n", false},
        {"empty", "", true},
        {"with a byte-order mark", "\xEF\xBB\xBFREGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\S]\r\n", true},
        {"a value over several lines",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\S]\r\n\"Bin\"=hex:01,02,\\\r\n  03,04\r\n"
         "; a comment\r\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFileBytes(file, std::vector<uint8_t>(c.text.begin(), c.text.end())));
        EXPECT_EQ(platform::unreadableSettingsStore(), c.readable ? "" : file);
        // For an unreadable file the key comes back closed, and a write through a closed key has
        // to report failure and leave the file's bytes alone.
        SettingsKey key = SettingsKey::create(RootKey::CurrentUser, "S");
        EXPECT_EQ(key.isOpen(), c.readable);
        EXPECT_EQ(key.writeNumber("SerialNumber", 1), c.readable);
        if (!c.readable) {
            EXPECT_EQ(readFileText(file), c.text) << "left as it was";
        }
    }
    // The value over several lines survives a rewrite of the file.
    const std::string text = readFileText(file);
    // The last case in the table is readable, so the file still holds its text plus the
    // SerialNumber just written. The continued hex value must come through in its original line
    // layout.
    EXPECT_NE(text.find("\"Bin\"=hex:01,02,\\\r\n  03,04\r\n"), std::string::npos) << text;
    setenv("QVN_SETTINGS_FILE", saved.c_str(), 1);
}
#endif
