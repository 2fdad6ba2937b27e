/*
 * Checks how uninstall scripts are written, read and carried out, against real files in scratch
 * folders and real registry keys. Most tests write a script with writeScript, run it in one mode
 * through the local RunUninstallScript, and then look at which files, folders and keys are left.
 * Two groups go deeper: the ScriptScope test asks directly which paths and keys are allowed, and
 * the DeleteRegistryKeyPath test checks its result codes. Registry keys outlive the process, so
 * the tests that make them also delete them, children before parents.
 */
#include "install/uninstall_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/system_info.h"
#include "tests/support/scratch.h"

using install::DeleteRegistryKeyPath;
using install::ScriptActions;
using install::ScriptScope;
using install::UninstallScript;
using platform::RootKey;
using platform::SettingsKey;

namespace {

// Keys of this test run only: under Wine they live in the prefix's real registry.
std::string testKey(const std::string& name) {
    // Being static, the base reads the clock once, so keys built in different seconds of a run
    // still share one parent. At 1700123456 seconds it is Software\QvnInstallTest-123456.
    static const std::string base =
        "Software\\QvnInstallTest-" + std::to_string(platform::nowSeconds() % 1000000);
    return base + "\\" + name;
}

bool keyExists(RootKey root, const std::string& path) {
    return SettingsKey::open(root, path).isOpen();
}

// Missing parents are created on the way, which the tests use to make paths such as Prog\Leaf in
// one call. The value makes sure that deletion is tried on keys that hold data.
bool makeKey(RootKey root, const std::string& path) {
    SettingsKey key = SettingsKey::create(root, path);
    return key.isOpen() && key.writeText("Marker", "1");
}

// Returns the script still open and positioned after its last line. Callers pass it on to
// RunUninstallScript without rewinding, so they rely on a run starting at the top by itself. A
// failed write is reported but does not stop the test.
UninstallScript writeScript(const std::string& path, const std::vector<std::string>& lines) {
    UninstallScript script = UninstallScript::create(path);
    EXPECT_TRUE(script.isOpen());
    for (const std::string& line : lines) EXPECT_TRUE(script.writeLine(line));
    return script;
}

// Drops the last character without looking at it, so the argument must end in a separator.
std::string bare(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

// The script's folder and the test's keys: what these scripts may remove.
ScriptScope scopeOf(const std::string& folder) {
    // The true argument extends permission to subkeys, which is needed because the tests name keys
    // several levels below the base. testKey("") ends in a backslash, so allowKey also has to
    // accept that form.
    ScriptScope scope;
    scope.allowTree(folder);
    scope.allowKey(RootKey::LocalMachine, testKey(""), true);
    scope.allowKey(RootKey::CurrentUser, testKey(""), true);
    return scope;
}

// For scripts that stay within their scope: a skipped entry fails the test even if the result code
// is right. The call with three arguments picks this function, the one with a scope and actions
// picks the function in install. Tests that expect skipped entries must call the latter directly.
int RunUninstallScript(UninstallScript& script, int mode, const std::string& folder) {
    ScriptActions actions;
    int result = install::RunUninstallScript(script, mode, scopeOf(folder), actions);
    EXPECT_EQ(actions.skipped, std::vector<std::string>{});
    return result;
}

// Runs one script three times: with program entries, with an unknown mode and with user entries.
// After each run both what went and what stayed is checked, since the two kinds of entry share a
// script and neither mode may touch the other's.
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

    // The order of lines is part of the test. Dire: stands before the files in its folder, so the
    // folder can go only if its removal waits for them. The UKCU: lines run from the deepest key
    // upwards, because a key with a subkey is not deleted. missing.txt was never created and must
    // not fail the run. The lower-case lines name things inside the scope, so only the case of
    // their prefix can explain why those survive.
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

    ASSERT_EQ(RunUninstallScript(script, install::kProgramEntries, base), install::kScriptDone);
    EXPECT_FALSE(platform::fileExists(dir + "a.txt"));
    EXPECT_FALSE(platform::fileExists(dir + "b.lnk"));
    EXPECT_FALSE(platform::folderExists(bare(dir)));
    EXPECT_TRUE(platform::fileExists(base + "lower.txt"));
    EXPECT_FALSE(keyExists(RootKey::LocalMachine, uninstallKey));
    // Deleting a key path removes its last name alone; the parent stays even when it is left
    // empty.
    EXPECT_TRUE(keyExists(RootKey::LocalMachine, testKey("Uninstall")));
    EXPECT_FALSE(keyExists(RootKey::CurrentUser, testKey("Prog\\Leaf")));
    EXPECT_TRUE(keyExists(RootKey::CurrentUser, testKey("Prog")));
    EXPECT_TRUE(keyExists(RootKey::CurrentUser, testKey("lower")));
    // User entries stay.
    EXPECT_TRUE(platform::fileExists(base + "user.txt"));
    EXPECT_TRUE(platform::folderExists(bare(userDir)));
    EXPECT_TRUE(keyExists(RootKey::CurrentUser, userKey));

    EXPECT_EQ(RunUninstallScript(script, 7, base),
              install::kScriptDone);  // any other mode: nothing
    EXPECT_TRUE(keyExists(RootKey::CurrentUser, userKey));

    // The same open script is used again, so the earlier runs must not have changed or used up its
    // lines.
    ASSERT_EQ(RunUninstallScript(script, install::kUserEntries, base), install::kScriptDone);
    EXPECT_FALSE(platform::fileExists(base + "user.txt"));
    EXPECT_FALSE(platform::folderExists(bare(userDir)));
    EXPECT_FALSE(keyExists(RootKey::CurrentUser, testKey("Brantoval\\QVN File Signer")));
    // No line names this key, so it stays although its only subkey is gone.
    EXPECT_TRUE(keyExists(RootKey::CurrentUser, testKey("Brantoval")));
    EXPECT_TRUE(platform::fileExists(base + "lower.txt"));

    // Each name is tried under both roots although it exists under one; the results are ignored.
    // The shared parent can go only after these four.
    for (const char* k : {"Uninstall", "Prog", "lower", "Brantoval"}) {
        platform::deleteSettingsKey(RootKey::LocalMachine, testKey(k));
        platform::deleteSettingsKey(RootKey::CurrentUser, testKey(k));
    }
    // Cuts the backslash and the x: Software\QvnInstallTest-123456\x becomes
    // Software\QvnInstallTest-123456, the parent of all test keys.
    std::string top = testKey("x").substr(0, testKey("x").size() - 2);
    platform::deleteSettingsKey(RootKey::LocalMachine, top);
    platform::deleteSettingsKey(RootKey::CurrentUser, top);
}

// A folder that cannot be removed because the user keeps files in it is no error: the run still
// ends with kScriptDone and the entry does not count as skipped. The path here has no closing
// separator, unlike the Dire: line of the test before.
TEST(UninstallScript, NonEmptyFolderStays) {
    std::string base = scratchFolder();
    std::string dir = base + "full";
    ASSERT_TRUE(platform::createFolder(dir));
    ASSERT_TRUE(writeFileText(dir + platform::pathSeparator() + "user file", "mine"));
    UninstallScript script = writeScript(base + "deinst.lst", {"Name:x", "Dire:" + dir});
    EXPECT_EQ(RunUninstallScript(script, install::kProgramEntries, base), install::kScriptDone);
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
    // Pads the line to exactly one piece, so that the second piece starts at "File:" and names the
    // victim. With a piece one character shorter it would start with "xFile:", with one longer
    // with "ile:", and the victim would stay. The scratch path must be shorter than a piece, or
    // resize would cut it instead of padding.
    first.resize(install::kScriptLineLength, 'x');
    UninstallScript script = writeScript(base + "deinst.lst", {"Name:x", first + "File:" + victim});
    EXPECT_EQ(RunUninstallScript(script, install::kProgramEntries, base), install::kScriptDone);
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
    // Reading stopped after the first line, so a write at the current position would overwrite
    // File:a. The expected text shows that the new line goes to the end.
    EXPECT_TRUE(script.writeLine("File:b"));
    // Closed before the file is read back, so that no written text is still held in the stream.
    ASSERT_TRUE(script.close());
    EXPECT_EQ(readFileText(path), "Name:Quorvane File Signer\r\nFile:a\r\nFile:b\r\n");

    UninstallScript again = UninstallScript::openForReading(path);
    std::vector<std::string> lines;
    while (again.readLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"Name:Quorvane File Signer", "File:a", "File:b"}));
    // The loop above ends when readLine returns false, at the end of the file as well as on an
    // error; this check tells the two apart.
    EXPECT_FALSE(again.readFailed());
}

// What a script may name: below its own folder, the shortcuts by name, the product's keys.
TEST(ScriptScope, OnlyWhatTheInstallerCouldHaveWritten) {
    // Builds one scope with all three kinds of permission, a tree, a list of names and keys, and
    // then asks it about paths and keys in tables. Nothing is deleted here.
    std::string base = scratchFolder();
    const std::string sep(1, platform::pathSeparator());
    std::string inst = base + "inst" + sep;
    std::string menu = base + "Programs";
    ASSERT_TRUE(platform::createFolder(bare(inst)));
    ASSERT_TRUE(platform::createFolder(inst + "sub"));
    ScriptScope scope;
    scope.allowTree(inst);
    // The names are relative to menu and match exactly. Permission for the QVN folder does not
    // cover other files in it, which is the difference from allowTree.
    scope.allowNames(menu, {"QVN" + sep, "QVN" + sep + "ReadMe.lnk"});
    // The last argument decides about subkeys: with false the key itself is allowed and Sub below
    // it is refused, with true VANEMARK below the key is allowed as well.
    scope.allowKey(RootKey::LocalMachine, "Software\\Uninstall\\QVN File Signer", false);
    scope.allowKey(RootKey::CurrentUser, "Software\\Brantoval\\QVN File Signer", true);

    struct PathCase {
        std::string path;
        bool allowed;
    };
    // Paths with dot parts are refused as such, not resolved first: the one with a single "."
    // would stay inside the tree and is still refused. Going up twice from sub would reach x.txt
    // in base, outside the tree. The folders deep and QVN do not exist, so permission does not
    // depend on a path being there.
    const PathCase paths[] = {
        {inst + "vanemark.exe", true},
        {inst + "sub" + sep + "deep" + sep + "file.txt", true},
        {inst + "sub" + sep, true},
        {inst, false},  // the folder itself
        {bare(inst), false},
        {inst + ".." + sep + "x.txt", false},
        {inst + "sub" + sep + ".." + sep + ".." + sep + "x.txt", false},
        {inst + "." + sep + "x.txt", false},
        {inst + ". ." + sep + "x.txt", false},  // read as ".." on Windows
        {inst + "..." + sep + "x.txt", false},
        {inst + sep + "x.txt", false},            // an empty part
        {base + "inst2" + sep + "x.txt", false},  // a sibling sharing the prefix
        {base + "x.txt", false},
        {"inst" + sep + "x.txt", false},  // not a full path
        {"", false},
        {menu + sep + "QVN" + sep, true},
        {menu + sep + "QVN", true},
        {menu + sep + "QVN" + sep + "ReadMe.lnk", true},
        {menu + sep + "QVN" + sep + "Other.lnk", false},
        {menu + sep + "Other.lnk", false},
        {menu + sep + "QVN" + sep + ".." + sep + "ReadMe.lnk", false},
    };
    // The path is added to the message because all rows fail at this same line.
    for (const PathCase& c : paths) EXPECT_EQ(scope.allowsPath(c.path), c.allowed) << c.path;
#ifdef _WIN32
    EXPECT_TRUE(scope.allowsPath(menu + "\\qvn\\readme.LNK"));  // names compare as Windows does
    EXPECT_TRUE(scope.allowsPath(inst + "sub/x.txt"));
    // A forward slash separates parts on Windows too, so ".." has to be found between either kind.
    EXPECT_FALSE(scope.allowsPath(inst + "sub/../../x.txt"));
#else
    // The link up leads from the tree back to base. A path through it looks harmless part by part,
    // but up/x.txt is really x.txt in base. The second path leads back into the tree and is
    // refused all the same: a link may be the last part of a path, not one on the way.
    std::filesystem::create_directory_symlink(base, inst + "up");
    EXPECT_FALSE(scope.allowsPath(inst + "up" + sep + "x.txt"));
    EXPECT_FALSE(scope.allowsPath(inst + "up" + sep + "inst" + sep + "x.txt"));
    EXPECT_TRUE(scope.allowsPath(inst + "up"));  // removing the link removes the link alone
#endif

    struct KeyCase {
        RootKey root;
        std::string path;
        bool allowed;
    };
    // Key names compare without regard to case on all platforms, and one closing backslash is
    // ignored. A leading or doubled backslash is refused. QVN File Signer2 begins with an allowed
    // name but is a different key, so a plain prefix comparison would wrongly accept it.
    const KeyCase keys[] = {
        {RootKey::LocalMachine, "Software\\Uninstall\\QVN File Signer", true},
        {RootKey::LocalMachine, "software\\uninstall\\qvn file signer\\", true},
        {RootKey::LocalMachine, "Software\\Uninstall\\QVN File Signer\\Sub", false},
        {RootKey::LocalMachine, "Software\\Uninstall", false},
        {RootKey::CurrentUser, "Software\\Uninstall\\QVN File Signer", false},  // other root
        {RootKey::CurrentUser, "Software\\Brantoval\\QVN File Signer", true},
        {RootKey::CurrentUser, "Software\\Brantoval\\QVN File Signer\\VANEMARK", true},
        {RootKey::CurrentUser, "Software\\Brantoval\\QVN File Signer2", false},
        {RootKey::CurrentUser, "Software\\Brantoval", false},
        {RootKey::CurrentUser, "Software\\Brantoval\\QVN File Signer\\\\X", false},
        {RootKey::CurrentUser, "\\Software\\Brantoval\\QVN File Signer", false},
        {RootKey::LocalMachine, "Software\\OtherVendor", false},
        {RootKey::CurrentUser, "", false},
    };
    for (const KeyCase& c : keys) EXPECT_EQ(scope.allowsKey(c.root, c.path), c.allowed) << c.path;
}

// The executor hands what the scope refuses to skip, whatever its prefix and mode.
TEST(UninstallScript, EntriesOutsideTheScopeAreSkipped) {
    // The scope covers inst while the script also names its parent folder, a file beside it and a
    // foreign key. These exist, so their survival shows that they were refused and not merely
    // absent.
    std::string base = scratchFolder();
    const std::string sep(1, platform::pathSeparator());
    std::string inst = base + "inst" + sep;
    ASSERT_TRUE(platform::createFolder(bare(inst)));
    ASSERT_TRUE(writeFileText(inst + "mine.txt", "x"));
    ASSERT_TRUE(writeFileText(base + "outside.txt", "x"));
    std::string otherKey = testKey("OtherVendor");
    ASSERT_TRUE(makeKey(RootKey::CurrentUser, otherKey));
    UninstallScript script = writeScript(inst + "deinst.lst", {
                                                                  "Name:x",
                                                                  "File:" + base + "outside.txt",
                                                                  "File:" + inst + "mine.txt",
                                                                  "Dire:" + base,
                                                                  "HKCU:" + otherKey,
                                                                  "UFil:" + base + "outside.txt",
                                                                  "UKCU:" + otherKey,
                                                              });
    // No allowKey call is made, so this scope refuses any key.
    ScriptScope scope;
    scope.allowTree(inst);
    ScriptActions program;
    EXPECT_EQ(install::RunUninstallScript(script, install::kProgramEntries, scope, program),
              install::kScriptDone);
    // Refused lines are kept whole, with prefix, in script order. The user entries are missing
    // from the list because this mode passes over them without asking the scope.
    EXPECT_EQ(program.skipped, (std::vector<std::string>{"File:" + base + "outside.txt",
                                                         "Dire:" + base, "HKCU:" + otherKey}));
    // A second object, so that the entries skipped by the first run do not mix with these.
    ScriptActions user;
    EXPECT_EQ(install::RunUninstallScript(script, install::kUserEntries, scope, user),
              install::kScriptDone);
    EXPECT_EQ(user.skipped,
              (std::vector<std::string>{"UFil:" + base + "outside.txt", "UKCU:" + otherKey}));
    // This line comes after a refused one, so a refusal does not end the run.
    EXPECT_FALSE(platform::fileExists(inst + "mine.txt"));
    EXPECT_TRUE(platform::fileExists(base + "outside.txt"));
    EXPECT_TRUE(keyExists(RootKey::CurrentUser, otherKey));
    platform::deleteSettingsKey(RootKey::CurrentUser, otherKey);
    platform::deleteSettingsKey(RootKey::CurrentUser,
                                testKey("x").substr(0, testKey("x").size() - 2));
}

TEST(UninstallScript, UnreadableScriptGives1) {
    UninstallScript closed;
    // A script that was never opened gives the read error, not an empty run that counts as done.
    EXPECT_EQ(RunUninstallScript(closed, install::kProgramEntries, scratchFolder()),
              install::kScriptReadError);
#ifndef _WIN32
    // A folder opens as a stream here, and every read of it fails.
    UninstallScript folder = UninstallScript::openForReading(bare(scratchFolder()));
    // Makes sure that the error below comes from reading and not from a failed open, which the
    // first case already covers.
    ASSERT_TRUE(folder.isOpen());
    EXPECT_EQ(RunUninstallScript(folder, install::kUserEntries, scratchFolder()),
              install::kScriptReadError);
#endif
}

// The checks build on each other: Deep must still hold Deeper when its deletion is expected to
// fail, and Deeper goes later.
TEST(DeleteRegistryKeyPath, ResultCodes) {
    std::string parent = testKey("Codes");
    ASSERT_TRUE(makeKey(RootKey::CurrentUser, parent + "\\Leaf"));
    ASSERT_TRUE(makeKey(RootKey::CurrentUser, parent + "\\Deep\\Deeper"));
    EXPECT_EQ(DeleteRegistryKeyPath(RootKey::CurrentUser, ""), install::kKeyPathEmpty);
    // The path is split at its last name. Here the part before it, Absent, cannot be opened; in
    // the next check that part opens and the last name is what is missing, hence the other code.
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
    // Without a backslash there is no parent path to open, so the root itself has to serve as the
    // parent.
    EXPECT_EQ(DeleteRegistryKeyPath(RootKey::CurrentUser, single), install::kKeyDeleted);
    EXPECT_FALSE(keyExists(RootKey::CurrentUser, single));

    // Deep lost its subkey above and can go now, then Codes, then the shared parent of the test
    // keys.
    platform::deleteSettingsKey(RootKey::CurrentUser, parent + "\\Deep");
    platform::deleteSettingsKey(RootKey::CurrentUser, parent);
    platform::deleteSettingsKey(RootKey::CurrentUser,
                                testKey("x").substr(0, testKey("x").size() - 2));
}

}  // namespace
