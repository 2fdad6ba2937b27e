/*
 * Checks how the signer's settings are loaded at start, completed with defaults and written back
 * at exit. The tests put values in the settings key or files in a scratch folder, call
 * loadSettings with made-up startup facts, and compare the resulting AppSettings; some then call
 * saveSettings and read the key again. All of them share one settings key, so the fixture clears
 * it around each test. The identity and filter files are also read directly, to pin down what
 * short, oversized and missing input gives.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "keystore/settings_location.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "signer/app_settings.h"
#include "signer/signer_information_settings.h"
#include "signer/stored_settings.h"
#include "tests/signer/fixtures.h"
#include "tests/support/scratch.h"

namespace {

// Builds one identity file record: a four-byte length, low byte first, then the text. The claimed
// length is separate from the real one so that tests can make damaged records; 20000 is written as
// 20 4E 00 00.
std::vector<uint8_t> record(const std::string& text, uint32_t claimed) {
    std::vector<uint8_t> bytes(4 + text.size());
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(claimed >> (8 * i));
    if (!text.empty()) std::memcpy(bytes.data() + 4, text.data(), text.size());
    return bytes;
}

// A sound record, whose claimed length is that of its text.
std::vector<uint8_t> record(const std::string& text) {
    return record(text, static_cast<uint32_t>(text.size()));
}

class Settings : public testing::Test {
  protected:
    // The folders are made before any loadSettings call, since the tests expect home and the
    // system temp folder to be usable as fallbacks.
    void SetUp() override {
        clearSignerSettings();
        root = scratchFolder();
        // The path is quoted and names a program file that is not created. The tests expect prog
        // with its separator as home, so quotes and file name have to be stripped.
        facts.programPath = "\"" + root + p("prog|vanemark.exe") + "\"";
        facts.userName = "ann";
        facts.systemTempFolder = root + "systemp";
        platform::createFolder(root + "prog");
        platform::createFolder(root + "systemp");
        home = root + p("prog|");
    }
    void TearDown() override { clearSignerSettings(); }

    // Creates the key if needed, so it also works right after the settings were cleared.
    platform::SettingsKey key() {
        return platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);
    }

    // Both end with a separator, so names are appended directly; home is the folder loadSettings
    // is expected to derive from programPath.
    std::string root, home;
    StartupFacts facts;
};

TEST_F(Settings, FirstStartMakesTheFoldersAndExitWritesEveryValue) {
    AppSettings s;
    loadSettings(s, facts);
    EXPECT_EQ(s.homeFolder, home);
    EXPECT_EQ(s.UserProfDir, home + p("ann|"));
    EXPECT_TRUE(platform::folderExists(home + "ann"));
    EXPECT_EQ(s.workFolder, home + p("ann|temp|"));
    EXPECT_TRUE(platform::folderExists(home + p("ann|temp")));
    EXPECT_EQ(s.SigFolder, home + p("ann|sig|"));
    EXPECT_FALSE(platform::folderExists(home + p("ann|sig")));  // the steps window makes it
    EXPECT_EQ(defaultTestFolder(home), home.substr(0, 2) + p("|QVNtest|"));
    // The last character, the separator, is cut off before the folder is looked up.
    EXPECT_TRUE(platform::folderExists(s.TestDir.substr(0, s.TestDir.size() - 1)));
    for (const std::string* folder : {&s.DefZIPDir, &s.DefSZIPDir, &s.DefSignDir, &s.DefSignOutDir,
                                      &s.DefAddNotaryDir, &s.DefZIPCurDir}) {
        EXPECT_EQ(*folder, s.TestDir);
    }
    EXPECT_EQ(s.SerialNumber, 1);
    EXPECT_EQ(s.RecurseSubdir, 1);
    EXPECT_EQ(s.TextModeExts, ".txt;.htm;.html;");
    EXPECT_EQ(s.DefZIPKeyFile, "");

    saveSettings(s);
    platform::SettingsKey k = key();
    for (const StoredSetting& stored : kStoredSettings) {
        const char* name = stored.name;
        std::string text;
        int32_t number = 0;
        // Either type will do: the loop proves that a value exists under each name, not what it
        // is.
        EXPECT_TRUE(k.readText(name, text) || k.readNumber(name, number)) << name;
    }
    int32_t serial = 0;
    EXPECT_TRUE(k.readNumber("SerialNumber", serial));
    std::vector<uint8_t> filter = readFileBytes(s.filterFile);
    ASSERT_EQ(filter.size(), 500u);
    // The array holds 16 bytes: 13 characters, a NUL, "*" and the literal's own closing NUL. Bytes
    // 0 to 15 are compared here, and 16 to 499 must be zero.
    const char expected[] = "All Files (*)\0*";
    EXPECT_EQ(std::memcmp(filter.data(), expected, sizeof expected), 0);
    for (size_t i = sizeof expected; i < filter.size(); ++i) ASSERT_EQ(filter[i], 0) << i;
}

// Each folder has its own fallback: the profile goes to home, the test folder to the system temp
// folder. The work folder follows the profile actually used, so it becomes temp below home.
TEST_F(Settings, FoldersThatCannotBeMadeFallBack) {
    // A path below an ordinary file can never be made, like a folder on a missing drive.
    ASSERT_TRUE(writeFileText(root + "plain", "x"));
    key().writeText("UserProfDir", root + p("plain|user|"));
    key().writeText("TestDir", root + p("plain|test|"));
    AppSettings s;
    loadSettings(s, facts);
    EXPECT_EQ(s.UserProfDir, home);
    EXPECT_EQ(s.TestDir, root + p("systemp|"));
    EXPECT_EQ(s.workFolder, home + p("temp|"));
    saveSettings(s);
    std::string saved;
    EXPECT_TRUE(key().readText("UserProfDir", saved));
    // The fallback replaces the unusable path in the key, so the next start reads a folder that
    // works.
    EXPECT_EQ(saved, home);
}

// A value is not converted between types: the text "12" under SerialNumber gives the default 1,
// not 12.
TEST_F(Settings, ValuesOfTheWrongTypeGiveDefaultsAndStoredValuesSurvive) {
    platform::SettingsKey k = key();
    k.writeNumber("TextModeExts", 7);
    k.writeText("SerialNumber", "12");
    k.writeText("DefPhone", "555 1234");
    // Zero differs from the default 1, so this shows that a stored zero is not taken for a missing
    // value.
    k.writeNumber("RecurseSubdir", 0);
    AppSettings s;
    loadSettings(s, facts);
    EXPECT_EQ(s.TextModeExts, ".txt;.htm;.html;");
    EXPECT_EQ(s.SerialNumber, 1);
    EXPECT_EQ(s.DefPhone, "555 1234");
    EXPECT_EQ(s.RecurseSubdir, 0);
    s.SerialNumber = 41;
    // Only the text "12" is stored under SerialNumber here, no number, so 41 gets written; the
    // next test shows a stored number outliving the session's.
    saveSettings(s);
    AppSettings again;
    loadSettings(again, facts);
    EXPECT_EQ(again.SerialNumber, 41);
    EXPECT_EQ(again.TextModeExts, ".txt;.htm;.html;");
    EXPECT_EQ(again.DefPhone, "555 1234");
}

// The console signer may have signed while the window was open: exit keeps the number it stored,
// and the signer information is stored as soon as it is composed.
TEST_F(Settings, ExitKeepsTheStoredSerialNumberAndTheSignerInformationIsStoredAtOnce) {
    AppSettings s;
    loadSettings(s, facts);
    s.DefYourname = "Ann Author";
    s.DefPhone = "555";
    // The two reads below come before any saveSettings, so the values can only have been stored by
    // this call.
    ASSERT_TRUE(composeSignerInformation(s));
    std::string name, other;
    EXPECT_TRUE(key().readText("UnnotaName", name));
    EXPECT_TRUE(key().readText("UnnotaXInfo", other));
    EXPECT_EQ(name, "Ann Author");
    EXPECT_EQ(other, "Phone: 555\r\n");

    // Plays the part of the console signer: 9 is stored after the load, and the session's 5 must
    // not overwrite it.
    ASSERT_TRUE(key().writeNumber("SerialNumber", 9));
    s.SerialNumber = 5;
    saveSettings(s);
    int32_t serial = 0;
    EXPECT_TRUE(key().readNumber("SerialNumber", serial));
    EXPECT_EQ(serial, 9);
}

TEST_F(Settings, IdentityFileGivesDefaults) {
    AppSettings probe;
    // This first load only supplies the path of the identity file. Nothing is saved before the
    // second load, so no stored values compete with the file's defaults.
    loadSettings(probe, facts);
    std::vector<uint8_t> bytes;
    // Position decides the meaning: the first record is the e-mail address, the second the mailing
    // address, the third the name, which fills both UnnotaName and DefYourname.
    for (const char* text : {"ann@example.org", "1 Road", "Ann Smith", "Other info", "spare"}) {
        std::vector<uint8_t> r = record(text);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    ASSERT_TRUE(writeFileBytes(probe.identityFile, bytes));
    AppSettings s;
    loadSettings(s, facts);
    EXPECT_EQ(s.DefCemail, "ann@example.org");
    EXPECT_EQ(s.UnnotaName, "Ann Smith");
    EXPECT_EQ(s.DefYourname, "Ann Smith");
    EXPECT_EQ(s.UnnotaXinfo, "Other info");
}

TEST_F(Settings, IdentityRecordsTooLongOrCutShortStayEmpty) {
    std::string path = scratchFolder() + "IdInfo.inf";
    // The first record claims 20000 bytes: 10000 are consumed, and the next records start there.
    std::vector<uint8_t> bytes = record(std::string(10000, 'a'), 20000);
    std::vector<uint8_t> r3 = record("Name");
    bytes.insert(bytes.end(), r3.begin(), r3.end());
    // 4 + 10000 bytes for the first record, then 4 + 4 for "Name".
    ASSERT_EQ(bytes.size(), 10004u + 8u);
    ASSERT_TRUE(writeFileBytes(path, bytes));
    IdentityDefaults id = readIdentityFile(path);
    EXPECT_EQ(id.email, "");
    // The oversized record stays empty but still uses up its place, so "Name" lands in the second
    // field and the third finds no data.
    EXPECT_EQ(id.mailingAddress, "Name");  // read from byte 10004 on
    EXPECT_EQ(id.name, "");

    std::vector<uint8_t> cut = record("complete");
    // Claims 50 bytes where 9 follow. The field stays empty instead of taking the partial text,
    // while the complete record before it is kept.
    std::vector<uint8_t> partial = record("cut short", 50);
    cut.insert(cut.end(), partial.begin(), partial.end());
    ASSERT_TRUE(writeFileBytes(path, cut));
    id = readIdentityFile(path);
    EXPECT_EQ(id.email, "complete");
    EXPECT_EQ(id.mailingAddress, "");
    EXPECT_EQ(id.name, "");
    EXPECT_EQ(readIdentityFile(path + ".missing").email, "");
}

TEST_F(Settings, FilterFileShortOrFull) {
    std::string path = scratchFolder() + "CustFltr.fil";
    // Ten bytes are fewer than the 500 of a filter file, so the whole default list is used and
    // nothing of the short file.
    ASSERT_TRUE(writeFileText(path, "0123456789"));
    EXPECT_EQ(readFilterFile(path), defaultFileFilters());
    EXPECT_EQ(readFilterFile(path + ".missing"), defaultFileFilters());

    // A full file without a single NUL: the last two bytes are forced to zero, so the list of
    // NUL-separated strings still ends, and byte 497 is the last one kept.
    std::vector<uint8_t> full(500, 'x');
    ASSERT_TRUE(writeFileBytes(path, full));
    FileFilterList read = readFilterFile(path);
    EXPECT_EQ(read[497], 'x');
    EXPECT_EQ(read[498], 0);
    EXPECT_EQ(read[499], 0);
}

}  // namespace
