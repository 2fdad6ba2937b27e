/*
 * Fills the program's settings object at start-up and writes it back at exit. loadSettings works
 * in a fixed order because later defaults come from earlier results: folders first, then the
 * identity file, then the values that fall back on it. saveSettings opens the same registry key
 * and writes the values and the filter block.
 */
#include "signer/app_settings.h"

#include "keystore/settings_location.h"
#include "platform/settings.h"
#include "signer/stored_settings.h"

void loadSettings(AppSettings& s, const StartupFacts& facts) {
    platform::SettingsKey key = platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);

    // Must run first: TestDir, identityFile and filterFile, used below, are set by it.
    deriveFolders(key, s, facts);

    loadStoredSetting(key, s, &AppSettings::DefSZIPDir, s.TestDir);
    loadStoredSetting(key, s, &AppSettings::DefZIPDir, s.TestDir);
    loadStoredSetting(key, s, &AppSettings::DefSignDir, s.TestDir);
    loadStoredSetting(key, s, &AppSettings::DefSignOutDir, s.TestDir);
    loadStoredSetting(key, s, &AppSettings::DefAddNotaryDir, s.TestDir);

    // Read before UnnotaName and the other values whose defaults are the name, email and other
    // information found in it.
    s.identity = readIdentityFile(s.identityFile);

    loadStoredSetting(key, s, &AppSettings::UnnotaName, s.identity.name);
    loadStoredSetting(key, s, &AppSettings::UnnotaXinfo, s.identity.otherInformation);
    loadStoredSetting(key, s, &AppSettings::DefZIPKeyFile, "");
    loadStoredSetting(key, s, &AppSettings::SerialNumber, 1);
    loadStoredSetting(key, s, &AppSettings::RecurseSubdir, 1);
    loadStoredSetting(key, s, &AppSettings::DefZIPCurDir, s.TestDir);
    loadStoredSetting(key, s, &AppSettings::TextModeExts, ".txt;.htm;.html;");
    loadStoredSetting(key, s, &AppSettings::DefCemail, s.identity.email);
    loadStoredSetting(key, s, &AppSettings::DefYourname, s.identity.name);
    // Pointers to members let one loop load the ten texts whose default is empty.
    for (std::string AppSettings::*field :
         {&AppSettings::DefEmail, &AppSettings::DefAddress, &AppSettings::DefFax,
          &AppSettings::DefPhone, &AppSettings::DefUrllist, &AppSettings::DefWebpage,
          &AppSettings::DefCaddress, &AppSettings::DefCfax, &AppSettings::DefCname,
          &AppSettings::DefCphone}) {
        loadStoredSetting(key, s, field, "");
    }

    s.fileFilters = readFilterFile(s.filterFile);
}

void saveSettings(const AppSettings& s) {
    platform::SettingsKey key = platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);
    writeStoredSettings(key, s);
    writeFilterFile(s.filterFile, s.fileFilters);
}

AppSettings& appSettings() {
    // Built on the first call; the folders stay empty until loadSettings has filled them.
    static AppSettings settings;
    return settings;
}
