// The windowed signer's process-wide settings: its folders, every registry value, and the two
// small files in the user folder. The registry table, the files and the folders have their own
// files; this one loads and saves the whole.
#pragma once

#include <cstdint>
#include <string>

#include "signer/filter_file.h"
#include "signer/identity_file.h"
#include "signer/settings_folders.h"

struct AppSettings {
    // Folders (each ends with a separator) and files derived at start-up.
    std::string homeFolder;
    std::string workFolder;
    std::string identityFile;
    std::string filterFile;
    std::string systemTempFolder;

    // Registry values under their stored names.
    std::string UserProfDir;  // the user folder
    std::string SigFolder;    // the signature folder
    std::string TestDir;      // the test folder
    std::string DefZIPDir;
    std::string DefSZIPDir;
    std::string DefSignDir;
    std::string DefSignOutDir;
    std::string DefAddNotaryDir;
    std::string DefZIPCurDir;
    std::string DefZIPKeyFile;
    int32_t SerialNumber = 1;
    int32_t RecurseSubdir = 1;
    std::string TextModeExts;
    std::string UnnotaName;
    std::string UnnotaXinfo;
    std::string DefYourname;
    std::string DefAddress;
    std::string DefPhone;
    std::string DefFax;
    std::string DefEmail;
    std::string DefWebpage;
    std::string DefUrllist;
    std::string DefCname;
    std::string DefCaddress;
    std::string DefCphone;
    std::string DefCfax;
    std::string DefCemail;

    IdentityDefaults identity;
    FileFilterList fileFilters{};
};

// Start-up: derives the folders (making the user, test and work folders, with their fallbacks)
// and reads every setting with its default.
void loadSettings(AppSettings& settings, const StartupFacts& facts);
// Exit: writes every registry value in the order of kStoredSettings, and the filter file.
// Failures are not reported.
void saveSettings(const AppSettings& settings);

// The one instance of the running program.
AppSettings& appSettings();
