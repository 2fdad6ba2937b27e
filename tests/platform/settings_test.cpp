#include <gtest/gtest.h>

#include <string>

#include "platform/settings.h"
#include "platform/system_info.h"

namespace {

using platform::RootKey;
using platform::SettingsKey;

// A key of this test program's own, so runs side by side never meet.
std::string testKeyPath(const char* leaf) {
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
    EXPECT_FALSE(again.readText("UnnotaXinfo", text, 5));

    EXPECT_TRUE(again.writeText("unnotaxinfo", "replaced"));
    EXPECT_TRUE(key.readText("UnnotaXinfo", text));
    EXPECT_EQ(text, "replaced");
    EXPECT_TRUE(key.deleteValue("UnnotaXinfo"));
    EXPECT_FALSE(key.readText("UnnotaXinfo", text));
}

TEST(SettingsStore, OpeningAMissingLevelFails) {
    std::string path = testKeyPath("present");
    ASSERT_TRUE(SettingsKey::create(RootKey::CurrentUser, path + "\\deeper").isOpen());
    EXPECT_TRUE(SettingsKey::open(RootKey::CurrentUser, path).isOpen());
    EXPECT_FALSE(SettingsKey::open(RootKey::CurrentUser, path + "\\absent").isOpen());
    EXPECT_FALSE(SettingsKey::open(RootKey::CurrentUser, path + "\\absent\\deeper").isOpen());
}

TEST(SettingsStore, DeletingAKeyRefusesOneWithSubkeys) {
    std::string path = testKeyPath("tree");
    ASSERT_TRUE(SettingsKey::create(RootKey::CurrentUser, path + "\\child").isOpen());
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
