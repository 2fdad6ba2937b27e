#include "signer/app_settings.h"

#include <cstdio>
#include <cstring>

#include "crypto/byte_order.h"
#include "keystore/path_utils.h"
#include "keystore/settings_location.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/system_info.h"

namespace {

// Long enough for the multi-line texts of the ID-server form.
constexpr size_t kMaxSettingBytes = 65535;

std::string sep() { return std::string(1, platform::pathSeparator()); }

std::string readText(const platform::SettingsKey& key, const char* name,
                     const std::string& fallback) {
    std::string value;
    if (key.isOpen() && key.readText(name, value, kMaxSettingBytes)) return value;
    return fallback;
}

int32_t readNumber(const platform::SettingsKey& key, const char* name, int32_t fallback) {
    int32_t value = 0;
    if (key.isOpen() && key.readNumber(name, value)) return value;
    return fallback;
}

// One record: a 32-bit little-endian length and that many bytes. A record that is too long or cut
// short leaves the field empty; reading goes on where this read stopped.
std::string readIdentityRecord(FILE* file) {
    uint8_t length[4];
    if (std::fread(length, 1, 4, file) != 4) return {};
    uint32_t n = getLittleEndian(length);
    bool tooLong = n > kMaxIdentityRecord;
    size_t wanted = tooLong ? kMaxIdentityRecord : n;
    std::string text(wanted, '\0');
    size_t got = wanted == 0 ? 0 : std::fread(text.data(), 1, wanted, file);
    if (tooLong || got != wanted) return {};
    return text;
}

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

IdentityDefaults readIdentityStream(FILE* file) {
    IdentityDefaults identity;
    identity.email = readIdentityRecord(file);
    identity.mailingAddress = readIdentityRecord(file);
    identity.name = readIdentityRecord(file);
    identity.otherInformation = readIdentityRecord(file);
    identity.spare = readIdentityRecord(file);
    return identity;
}

IdentityDefaults readIdentityFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    IdentityDefaults identity = readIdentityStream(file);
    std::fclose(file);
    return identity;
}

FileFilterList defaultFileFilters() {
    FileFilterList filters{};
    static const char kDefault[] = "All Files (*)\0*";  // the array's own zero ends the pattern
    std::memcpy(filters.data(), kDefault, sizeof kDefault);
    return filters;
}

FileFilterList readFilterFile(const std::string& path) {
    FileFilterList filters{};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return defaultFileFilters();
    size_t got = std::fread(filters.data(), 1, filters.size(), file);
    std::fclose(file);
    if (got < filters.size()) return defaultFileFilters();
    // The block must end in two zeros whatever the file held, so its strings always end.
    filters[kFileFilterListSize - 2] = 0;
    filters[kFileFilterListSize - 1] = 0;
    return filters;
}

bool writeFilterFile(const std::string& path, const FileFilterList& filters) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(filters.data(), 1, filters.size(), file) == filters.size();
    return std::fclose(file) == 0 && ok;
}

void loadSettings(AppSettings& s, const StartupFacts& facts) {
    platform::SettingsKey key = platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);

    s.homeFolder = homeFolderOf(facts.programPath);
    s.systemTempFolder = withTrailingSeparator(facts.systemTempFolder);

    std::string userDefault =
        facts.userName.empty() ? s.homeFolder : s.homeFolder + facts.userName + sep();
    s.UserProfDir = readText(key, "UserProfDir", userDefault);
    if (ensureFolderPath(s.UserProfDir) == kFolderFailed) s.UserProfDir = s.homeFolder;

    s.SigFolder = readText(key, "SigFolder", s.UserProfDir + "sig" + sep());
    s.workFolder = s.UserProfDir + "temp" + sep();
    s.identityFile = s.UserProfDir + "IdInfo.inf";
    s.filterFile = s.UserProfDir + "CustFltr.fil";

    std::string testDefault =
        s.homeFolder.empty() ? sep() + "QVNtest" + sep() : defaultTestFolder(s.homeFolder);
    s.TestDir = readText(key, "TestDir", testDefault);
    if (ensureFolderPath(s.TestDir) == kFolderFailed) s.TestDir = s.systemTempFolder;
    if (ensureFolderPath(s.workFolder) == kFolderFailed) s.workFolder = s.systemTempFolder;

    s.DefSZIPDir = readText(key, "DefSZIPDir", s.TestDir);
    s.DefZIPDir = readText(key, "DefZIPDir", s.TestDir);
    s.DefSignDir = readText(key, "DefSignDir", s.TestDir);
    s.DefSignOutDir = readText(key, "DefSignOutDir", s.TestDir);
    s.DefAddNotaryDir = readText(key, "DefAddNotaryDir", s.TestDir);

    s.identity = readIdentityFile(s.identityFile);

    s.UnnotaName = readText(key, "UnnotaName", s.identity.name);
    s.UnnotaXinfo = readText(key, "UnnotaXinfo", s.identity.otherInformation);
    s.DefZIPKeyFile = readText(key, "DefZIPKeyFile", "");
    s.SerialNumber = readNumber(key, "SerialNumber", 1);
    s.RecurseSubdir = readNumber(key, "RecurseSubdir", 1);
    s.DefZIPCurDir = readText(key, "DefZIPCurDir", s.TestDir);
    s.TextModeExts = readText(key, "TextModeExts", ".txt;.htm;.html;");
    s.DefCemail = readText(key, "DefCemail", s.identity.email);
    s.DefYourname = readText(key, "DefYourname", s.identity.name);
    s.DefEmail = readText(key, "DefEmail", "");
    s.DefAddress = readText(key, "DefAddress", "");
    s.DefFax = readText(key, "DefFax", "");
    s.DefPhone = readText(key, "DefPhone", "");
    s.DefUrllist = readText(key, "DefUrllist", "");
    s.DefWebpage = readText(key, "DefWebpage", "");
    s.DefCaddress = readText(key, "DefCaddress", "");
    s.DefCfax = readText(key, "DefCfax", "");
    s.DefCname = readText(key, "DefCname", "");
    s.DefCphone = readText(key, "DefCphone", "");

    s.fileFilters = readFilterFile(s.filterFile);
}

void saveSettings(const AppSettings& s) {
    platform::SettingsKey key = platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);
    if (key.isOpen()) {
        const std::pair<const char*, const std::string*> before[] = {
            {"UserProfDir", &s.UserProfDir},     {"TestDir", &s.TestDir},
            {"SigFolder", &s.SigFolder},         {"DefSZIPDir", &s.DefSZIPDir},
            {"DefZIPDir", &s.DefZIPDir},         {"DefSignDir", &s.DefSignDir},
            {"DefSignOutDir", &s.DefSignOutDir}, {"DefAddNotaryDir", &s.DefAddNotaryDir},
            {"UnnotaName", &s.UnnotaName},       {"UnnotaXinfo", &s.UnnotaXinfo},
            {"DefZIPKeyFile", &s.DefZIPKeyFile}};
        for (const auto& [name, value] : before) key.writeText(name, *value);
        key.writeNumber("SerialNumber", s.SerialNumber);
        key.writeNumber("RecurseSubdir", s.RecurseSubdir);
        const std::pair<const char*, const std::string*> after[] = {
            {"DefZIPCurDir", &s.DefZIPCurDir},
            {"TextModeExts", &s.TextModeExts},
            {"DefCemail", &s.DefCemail},
            {"DefYourname", &s.DefYourname},
            {"DefEmail", &s.DefEmail},
            {"DefAddress", &s.DefAddress},
            {"DefFax", &s.DefFax},
            {"DefPhone", &s.DefPhone},
            {"DefUrllist", &s.DefUrllist},
            {"DefWebpage", &s.DefWebpage},
            {"DefCaddress", &s.DefCaddress},
            {"DefCfax", &s.DefCfax},
            {"DefCname", &s.DefCname},
            {"DefCphone", &s.DefCphone}};
        for (const auto& [name, value] : after) key.writeText(name, *value);
    }
    writeFilterFile(s.filterFile, s.fileFilters);
}

AppSettings& appSettings() {
    static AppSettings settings;
    return settings;
}
