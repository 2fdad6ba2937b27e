#include "signer/settings_folders.h"

#include "keystore/path_utils.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "signer/stored_settings.h"

namespace {

std::string sep() { return std::string(1, platform::pathSeparator()); }

}  // namespace

StartupFacts currentStartupFacts() {
    StartupFacts facts;
    facts.programPath = platform::programPath();
    facts.userName = platform::userName();
    facts.systemTempFolder = withTrailingSeparator(platform::tempFolder());
    return facts;
}

std::string homeFolderOf(const std::string& programPath) {
    std::string path;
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
    if (ensureFolderPath(s.UserProfDir) == kFolderFailed) s.UserProfDir = s.homeFolder;

    loadStoredSetting(key, s, &AppSettings::SigFolder, s.UserProfDir + "sig" + sep());
    s.workFolder = s.UserProfDir + "temp" + sep();
    s.identityFile = s.UserProfDir + "IdInfo.inf";
    s.filterFile = s.UserProfDir + "CustFltr.fil";

    std::string testDefault =
        s.homeFolder.empty() ? sep() + "QVNtest" + sep() : defaultTestFolder(s.homeFolder);
    loadStoredSetting(key, s, &AppSettings::TestDir, testDefault);
    if (ensureFolderPath(s.TestDir) == kFolderFailed) s.TestDir = s.systemTempFolder;
    if (ensureFolderPath(s.workFolder) == kFolderFailed) s.workFolder = s.systemTempFolder;
}
