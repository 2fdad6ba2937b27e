#include "install/uninstall_script.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/system_info.h"
#include "tests/support/scratch.h"

using install::DeleteRegistryKeyPath;
using install::RunUninstallScript;
using install::UninstallScript;
using platform::RootKey;
using platform::SettingsKey;

namespace {

// Keys of this test run only: under Wine they live in the prefix's real registry.
std::string testKey(const std::string& name) {
    static const std::string base =
        "Software\\QvnInstallTest-" + std::to_string(platform::nowSeconds() % 1000000);
    return base + "\\" + name;
}

bool keyExists(RootKey root, const std::string& path) {
    return SettingsKey::open(root, path).isOpen();
}

bool makeKey(RootKey root, const std::string& path) {
    SettingsKey key = SettingsKey::create(root, path);
    return key.isOpen() && key.writeText("Marker", "1");
}

UninstallScript writeScript(const std::string& path, const std::vector<std::string>& lines) {
    UninstallScript script = UninstallScript::create(path);
    EXPECT_TRUE(script.isOpen());
    for (const std::string& line : lines) EXPECT_TRUE(script.writeLine(line));
    return script;
}

std::string bare(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

TEST(UninstallScript, ProgramEntriesThenUserEntries) {
    std::string base = scratchFolder();
    const char sep = platform::pathSeparator();
    std::string dir = base + "Programs" + sep;  // listed before the files inside it
    std::string userDir = base + "UserDir" + sep;
    ASSERT_TRUE(platform::createFolder(bare(dir)));
    ASSERT_TRUE(platform::createFolder(bare(userDir)));
    for (const char* f : {"a.txt", "b.lnk"}) ASSERT_TRUE(writeFileText(dir + f, "x"));
    ASSERT_TRUE(writeFileText(base + "lower.txt", "kept: lower-case prefix"));
    ASSERT_TRUE(writeFileText(base + "user.txt", "user file"));
    ASSERT_TRUE(writeFileText(userDir + "inside.txt", "user"));

    std::string uninstallKey = testKey("Uninstall\\QVN File Signer");
    std::string userKey = testKey("Brantoval\\QVN File Signer\\VANEMARK\\QVN File Signer");
    ASSERT_TRUE(makeKey(RootKey::LocalMachine, uninstallKey));
    ASSERT_TRUE(makeKey(RootKey::CurrentUser, testKey("Prog\\Leaf")));
    ASSERT_TRUE(makeKey(RootKey::CurrentUser, userKey));
    ASSERT_TRUE(makeKey(RootKey::CurrentUser, testKey("lower")));

    UninstallScript script = writeScript(
        base + "deinst.lst", {
                                 "Name:Quorvane File Signer",
                                 "Dire:" + dir,
                                 "File:" + dir + "a.txt",
                                 "File:" + base + "missing.txt",
                                 "file:" + base + "lower.txt",
                                 "HKLM:" + uninstallKey,
                                 "File:" + dir + "b.lnk",
                                 "HKCU:" + testKey("Prog\\Leaf") + "\\",
                                 "hkcu:" + testKey("lower"),
                                 "UFil:" + userDir + "inside.txt",
                                 "UDir:" + userDir,
                                 "UFil:" + base + "user.txt",
                                 "UKCU:" + userKey,
                                 "UKCU:" + testKey("Brantoval\\QVN File Signer\\VANEMARK"),
                                 "UKCU:" + testKey("Brantoval\\QVN File Signer"),
                             });

    ASSERT_EQ(RunUninstallScript(script, install::kProgramEntries), install::kScriptDone);
    EXPECT_FALSE(platform::fileExists(dir + "a.txt"));
    EXPECT_FALSE(platform::fileExists(dir + "b.lnk"));
    EXPECT_FALSE(platform::folderExists(bare(dir)));
    EXPECT_TRUE(platform::fileExists(base + "lower.txt"));
    EXPECT_FALSE(keyExists(RootKey::LocalMachine, uninstallKey));
    EXPECT_TRUE(keyExists(RootKey::LocalMachine, testKey("Uninstall")));
    EXPECT_FALSE(keyExists(RootKey::CurrentUser, testKey("Prog\\Leaf")));
    EXPECT_TRUE(keyExists(RootKey::CurrentUser, testKey("Prog")));
    EXPECT_TRUE(keyExists(RootKey::CurrentUser, testKey("lower")));
    // User entries stay.
    EXPECT_TRUE(platform::fileExists(base + "user.txt"));
    EXPECT_TRUE(platform::folderExists(bare(userDir)));
    EXPECT_TRUE(keyExists(RootKey::CurrentUser, userKey));

    EXPECT_EQ(RunUninstallScript(script, 7), install::kScriptDone);  // any other mode: nothing
    EXPECT_TRUE(keyExists(RootKey::CurrentUser, userKey));

    ASSERT_EQ(RunUninstallScript(script, install::kUserEntries), install::kScriptDone);
    EXPECT_FALSE(platform::fileExists(base + "user.txt"));
    EXPECT_FALSE(platform::folderExists(bare(userDir)));
    EXPECT_FALSE(keyExists(RootKey::CurrentUser, testKey("Brantoval\\QVN File Signer")));
    EXPECT_TRUE(keyExists(RootKey::CurrentUser, testKey("Brantoval")));
    EXPECT_TRUE(platform::fileExists(base + "lower.txt"));

    for (const char* k : {"Uninstall", "Prog", "lower", "Brantoval"}) {
        platform::deleteSettingsKey(RootKey::LocalMachine, testKey(k));
        platform::deleteSettingsKey(RootKey::CurrentUser, testKey(k));
    }
    std::string top = testKey("x").substr(0, testKey("x").size() - 2);
    platform::deleteSettingsKey(RootKey::LocalMachine, top);
    platform::deleteSettingsKey(RootKey::CurrentUser, top);
}

TEST(UninstallScript, NonEmptyFolderStays) {
    std::string base = scratchFolder();
    std::string dir = base + "full";
    ASSERT_TRUE(platform::createFolder(dir));
    ASSERT_TRUE(writeFileText(dir + platform::pathSeparator() + "user file", "mine"));
    UninstallScript script = writeScript(base + "deinst.lst", {"Name:x", "Dire:" + dir});
    EXPECT_EQ(RunUninstallScript(script, install::kProgramEntries), install::kScriptDone);
    EXPECT_TRUE(platform::folderExists(dir));
}

TEST(UninstallScript, LongLinesAreReadInPieces) {
    std::string base = scratchFolder();
    std::string victim = base + "second-piece.txt";
    std::string decoy = base + "whole-line.txt";
    ASSERT_TRUE(writeFileText(victim, "x"));
    ASSERT_TRUE(writeFileText(decoy, "x"));
    // 1,999 characters make the first piece; the rest of the line is read as a line of its own.
    std::string first = "File:" + decoy;
    first.resize(install::kScriptLineLength, 'x');
    UninstallScript script = writeScript(base + "deinst.lst", {"Name:x", first + "File:" + victim});
    EXPECT_EQ(RunUninstallScript(script, install::kProgramEntries), install::kScriptDone);
    EXPECT_FALSE(platform::fileExists(victim));
    EXPECT_TRUE(platform::fileExists(decoy));  // its line went on with more letters
}

TEST(UninstallScript, WritesCrLfAndAppendsAfterReading) {
    std::string path = scratchFolder() + "deinst.lst";
    UninstallScript script = writeScript(path, {"Name:Quorvane File Signer", "File:a"});
    std::string line;
    ASSERT_TRUE(script.rewind());
    ASSERT_TRUE(script.readLine(line));
    EXPECT_EQ(line, "Name:Quorvane File Signer");
    EXPECT_TRUE(script.writeLine("File:b"));
    ASSERT_TRUE(script.close());
    EXPECT_EQ(readFileText(path), "Name:Quorvane File Signer\r\nFile:a\r\nFile:b\r\n");

    UninstallScript again = UninstallScript::openForReading(path);
    std::vector<std::string> lines;
    while (again.readLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"Name:Quorvane File Signer", "File:a", "File:b"}));
    EXPECT_FALSE(again.readFailed());
}

TEST(UninstallScript, UnreadableScriptGives1) {
    UninstallScript closed;
    EXPECT_EQ(RunUninstallScript(closed, install::kProgramEntries), install::kScriptReadError);
#ifndef _WIN32
    // A folder opens as a stream here, and every read of it fails.
    UninstallScript folder = UninstallScript::openForReading(bare(scratchFolder()));
    ASSERT_TRUE(folder.isOpen());
    EXPECT_EQ(RunUninstallScript(folder, install::kUserEntries), install::kScriptReadError);
#endif
}

TEST(DeleteRegistryKeyPath, ResultCodes) {
    std::string parent = testKey("Codes");
    ASSERT_TRUE(makeKey(RootKey::CurrentUser, parent + "\\Leaf"));
    ASSERT_TRUE(makeKey(RootKey::CurrentUser, parent + "\\Deep\\Deeper"));
    EXPECT_EQ(DeleteRegistryKeyPath(RootKey::CurrentUser, ""), install::kKeyPathEmpty);
    EXPECT_EQ(DeleteRegistryKeyPath(RootKey::CurrentUser, parent + "\\Absent\\Leaf"),
              install::kKeyPathNotOpened);
    EXPECT_EQ(DeleteRegistryKeyPath(RootKey::CurrentUser, parent + "\\Absent"),
              install::kKeyNotDeleted);
    EXPECT_EQ(DeleteRegistryKeyPath(RootKey::CurrentUser, parent + "\\Deep"),
              install::kKeyNotDeleted);  // still has a subkey
    EXPECT_EQ(DeleteRegistryKeyPath(RootKey::CurrentUser, parent + "\\Leaf\\"),
              install::kKeyDeleted);
    EXPECT_FALSE(keyExists(RootKey::CurrentUser, parent + "\\Leaf"));
    EXPECT_TRUE(keyExists(RootKey::CurrentUser, parent));
    EXPECT_EQ(DeleteRegistryKeyPath(RootKey::CurrentUser, parent + "\\Deep\\Deeper"),
              install::kKeyDeleted);

    // One name: the key right under the root.
    std::string single = "QvnInstallTestSingle-" + std::to_string(platform::nowSeconds() % 1000000);
    ASSERT_TRUE(makeKey(RootKey::CurrentUser, single));
    EXPECT_EQ(DeleteRegistryKeyPath(RootKey::CurrentUser, single), install::kKeyDeleted);
    EXPECT_FALSE(keyExists(RootKey::CurrentUser, single));

    platform::deleteSettingsKey(RootKey::CurrentUser, parent + "\\Deep");
    platform::deleteSettingsKey(RootKey::CurrentUser, parent);
    platform::deleteSettingsKey(RootKey::CurrentUser,
                                testKey("x").substr(0, testKey("x").size() - 2));
}

}  // namespace
