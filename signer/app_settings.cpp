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

// The stored name of a field, from the one table of them.
const char* nameOf(std::string AppSettings::*field) {
    for (const StoredSetting& v : kStoredSettings) {
        if (v.text == field) return v.name;
    }
    return nullptr;
}

const char* nameOf(int32_t AppSettings::*field) {
    for (const StoredSetting& v : kStoredSettings) {
        if (v.number == field) return v.name;
    }
    return nullptr;
}

// Reads a field's value into it, or gives it the fallback when the value is missing.
void load(const platform::SettingsKey& key, AppSettings& s, std::string AppSettings::*field,
          const std::string& fallback) {
    std::string value;
    s.*field =
        key.isOpen() && key.readText(nameOf(field), value, kMaxSettingBytes) ? value : fallback;
}

void load(const platform::SettingsKey& key, AppSettings& s, int32_t AppSettings::*field,
          int32_t fallback) {
    int32_t value = 0;
    s.*field = key.isOpen() && key.readNumber(nameOf(field), value) ? value : fallback;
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

#define QVN_TEXT(name) \
    StoredSetting { #name, &AppSettings::name, nullptr }
#define QVN_NUMBER(name) \
    StoredSetting { #name, nullptr, &AppSettings::name }
const std::array<StoredSetting, kStoredSettingCount> kStoredSettings = {
    QVN_TEXT(UserProfDir),     QVN_TEXT(TestDir),         QVN_TEXT(SigFolder),
    QVN_TEXT(DefSZIPDir),      QVN_TEXT(DefZIPDir),       QVN_TEXT(DefSignDir),
    QVN_TEXT(DefSignOutDir),   QVN_TEXT(DefAddNotaryDir), QVN_TEXT(UnnotaName),
    QVN_TEXT(UnnotaXinfo),     QVN_TEXT(DefZIPKeyFile),   QVN_NUMBER(SerialNumber),
    QVN_NUMBER(RecurseSubdir), QVN_TEXT(DefZIPCurDir),    QVN_TEXT(TextModeExts),
    QVN_TEXT(DefCemail),       QVN_TEXT(DefYourname),     QVN_TEXT(DefEmail),
    QVN_TEXT(DefAddress),      QVN_TEXT(DefFax),          QVN_TEXT(DefPhone),
    QVN_TEXT(DefUrllist),      QVN_TEXT(DefWebpage),      QVN_TEXT(DefCaddress),
    QVN_TEXT(DefCfax),         QVN_TEXT(DefCname),        QVN_TEXT(DefCphone),
};
#undef QVN_TEXT
#undef QVN_NUMBER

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
    load(key, s, &AppSettings::UserProfDir, userDefault);
    if (ensureFolderPath(s.UserProfDir) == kFolderFailed) s.UserProfDir = s.homeFolder;

    load(key, s, &AppSettings::SigFolder, s.UserProfDir + "sig" + sep());
    s.workFolder = s.UserProfDir + "temp" + sep();
    s.identityFile = s.UserProfDir + "IdInfo.inf";
    s.filterFile = s.UserProfDir + "CustFltr.fil";

    std::string testDefault =
        s.homeFolder.empty() ? sep() + "QVNtest" + sep() : defaultTestFolder(s.homeFolder);
    load(key, s, &AppSettings::TestDir, testDefault);
    if (ensureFolderPath(s.TestDir) == kFolderFailed) s.TestDir = s.systemTempFolder;
    if (ensureFolderPath(s.workFolder) == kFolderFailed) s.workFolder = s.systemTempFolder;

    load(key, s, &AppSettings::DefSZIPDir, s.TestDir);
    load(key, s, &AppSettings::DefZIPDir, s.TestDir);
    load(key, s, &AppSettings::DefSignDir, s.TestDir);
    load(key, s, &AppSettings::DefSignOutDir, s.TestDir);
    load(key, s, &AppSettings::DefAddNotaryDir, s.TestDir);

    s.identity = readIdentityFile(s.identityFile);

    load(key, s, &AppSettings::UnnotaName, s.identity.name);
    load(key, s, &AppSettings::UnnotaXinfo, s.identity.otherInformation);
    load(key, s, &AppSettings::DefZIPKeyFile, "");
    load(key, s, &AppSettings::SerialNumber, 1);
    load(key, s, &AppSettings::RecurseSubdir, 1);
    load(key, s, &AppSettings::DefZIPCurDir, s.TestDir);
    load(key, s, &AppSettings::TextModeExts, ".txt;.htm;.html;");
    load(key, s, &AppSettings::DefCemail, s.identity.email);
    load(key, s, &AppSettings::DefYourname, s.identity.name);
    load(key, s, &AppSettings::DefEmail, "");
    load(key, s, &AppSettings::DefAddress, "");
    load(key, s, &AppSettings::DefFax, "");
    load(key, s, &AppSettings::DefPhone, "");
    load(key, s, &AppSettings::DefUrllist, "");
    load(key, s, &AppSettings::DefWebpage, "");
    load(key, s, &AppSettings::DefCaddress, "");
    load(key, s, &AppSettings::DefCfax, "");
    load(key, s, &AppSettings::DefCname, "");
    load(key, s, &AppSettings::DefCphone, "");

    s.fileFilters = readFilterFile(s.filterFile);
}

void saveSettings(const AppSettings& s) {
    platform::SettingsKey key = platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);
    if (key.isOpen()) {
        for (const StoredSetting& v : kStoredSettings) {
            if (v.text != nullptr) {
                key.writeText(v.name, s.*v.text);
            } else {
                key.writeNumber(v.name, s.*v.number);
            }
        }
    }
    writeFilterFile(s.filterFile, s.fileFilters);
}

AppSettings& appSettings() {
    static AppSettings settings;
    return settings;
}
