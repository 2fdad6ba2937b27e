/*
 * Works out at start-up where the signer keeps its files and makes sure that those places can be
 * used. currentStartupFacts reads the machine once, and deriveFolders turns these facts and the
 * stored values into the folder settings. The order matters: the home folder gives the default
 * user folder, and the signature folder's default, the work folder and the two file names are
 * built on the user folder. Names are appended directly, so each folder must end with a separator.
 */
#include "signer/settings_folders.h"

#include <cstdio>

#include "platform/path_utils.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "signer/stored_settings.h"

namespace {

std::string sep() { return std::string(1, platform::pathSeparator()); }

// Made when missing, and a file can be written in it: a folder that exists but refuses writes
// (a standard user's program folder) would fail every later operation.
bool usableFolder(const std::string& folder) {
    if (ensureFolderPath(folder) == kFolderFailed) return false;
    std::string probe;
    FILE* file = platform::createScratchFile(folder, "qvn", probe);
    if (file == nullptr) return false;
    std::fclose(file);
    // Deleted only after closing, since Windows normally refuses to delete a file that is still
    // open.
    platform::deleteFile(probe);
    return true;
}

}  // namespace

StartupFacts currentStartupFacts() {
    StartupFacts facts;
    facts.programPath = platform::programPath();
    facts.userName = platform::userName();
    facts.systemTempFolder = withTrailingSeparator(platform::tempFolder());
    facts.applicationDataFolder = platform::applicationDataFolder();
    return facts;
}

std::string userFolderFallback(const std::string& homeFolder, const StartupFacts& facts) {
    if (!facts.applicationDataFolder.empty()) {
        std::string folder = withTrailingSeparator(facts.applicationDataFolder) + "Brantoval" +
                             sep() + "QVN File Signer" + sep();
        // The home folder, returned when this test fails or there is no application data folder,
        // is the last resort and is not probed here.
        if (usableFolder(folder)) return folder;
    }
    return homeFolder;
}

std::string homeFolderOf(const std::string& programPath) {
    std::string path;
    // A quoted command-line path such as "C:\Apps\signer.exe" has to lose its quotes before it can
    // be made absolute and cut to C:\Apps\.
    for (char c : programPath) {
        if (c != '"') path += c;
    }
    return folderOfPath(platform::fullPath(path, 260));
}

std::string defaultTestFolder(const std::string& homeFolder) {
    return homeFolder.substr(0, 2) + sep() + "QVNtest" + sep();
}

void deriveFolders(const platform::SettingsKey& key, AppSettings& s, const StartupFacts& facts) {
    s.homeFolder = homeFolderOf(facts.programPath);
    s.systemTempFolder = withTrailingSeparator(facts.systemTempFolder);

    std::string userDefault =
        facts.userName.empty() ? s.homeFolder : s.homeFolder + facts.userName + sep();
    loadStoredSetting(key, s, &AppSettings::UserProfDir, userDefault);
    // Settled before the lines below, which build on UserProfDir; a later change would leave them
    // pointing into the refused folder.
    if (!usableFolder(s.UserProfDir)) s.UserProfDir = userFolderFallback(s.homeFolder, facts);

    loadStoredSetting(key, s, &AppSettings::SigFolder, s.UserProfDir + "sig" + sep());
    s.workFolder = s.UserProfDir + "temp" + sep();
    s.identityFile = s.UserProfDir + "IdInfo.inf";
    s.filterFile = s.UserProfDir + "CustFltr.fil";

    // Without a home folder there is no drive to take, so the path starts at the root of the
    // current one.
    std::string testDefault =
        s.homeFolder.empty() ? sep() + "QVNtest" + sep() : defaultTestFolder(s.homeFolder);
    loadStoredSetting(key, s, &AppSettings::TestDir, testDefault);
    if (ensureFolderPath(s.TestDir) == kFolderFailed) s.TestDir = s.systemTempFolder;
    if (ensureFolderPath(s.workFolder) == kFolderFailed) s.workFolder = s.systemTempFolder;
}
