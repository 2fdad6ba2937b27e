// The windowed signer's process-wide settings: its folders, every registry value, and the two
// small files in the user folder.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

// Defaults taken from the identity file "IdInfo.inf"; nothing in the programs writes it.
struct IdentityDefaults {
    std::string email;
    std::string mailingAddress;
    std::string name;
    std::string otherInformation;
    std::string spare;
};

inline constexpr size_t kFileFilterListSize = 500;
inline constexpr uint32_t kMaxIdentityRecord = 10000;

// The filter block of "CustFltr.fil": pairs of zero-terminated strings ended by an empty one.
using FileFilterList = std::array<char, kFileFilterListSize>;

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

// One registry value: its stored name and the field that holds it (a text or a number).
struct StoredSetting {
    const char* name;
    std::string AppSettings::*text;
    int32_t AppSettings::*number;
};
inline constexpr size_t kStoredSettingCount = 27;
// Every registry value of the windowed signer, in the order exit writes them.
extern const std::array<StoredSetting, kStoredSettingCount> kStoredSettings;

// The facts of the machine that start-up reads; tests give their own.
struct StartupFacts {
    std::string programPath;  // as the command line gives it
    std::string userName;     // "" when it cannot be had
    std::string systemTempFolder;
};
StartupFacts currentStartupFacts();

// The home folder of a program path: quotes removed, made absolute, cut to its folder.
std::string homeFolderOf(const std::string& programPath);
// The default test folder: the home folder's drive, then "\QVNtest\".
std::string defaultTestFolder(const std::string& homeFolder);

// Reads the five records of an identity file; a missing file leaves every field empty.
IdentityDefaults readIdentityFile(const std::string& path);
// The same from a stream opened for binary reading.
IdentityDefaults readIdentityStream(FILE* file);
// The filter block of a filter file, or the default block when it is missing or short.
FileFilterList readFilterFile(const std::string& path);
FileFilterList defaultFileFilters();
// Writes the 500-byte block; false when the file cannot be written.
bool writeFilterFile(const std::string& path, const FileFilterList& filters);

// Start-up: derives the folders (making the user, test and work folders, with their fallbacks)
// and reads every setting with its default.
void loadSettings(AppSettings& settings, const StartupFacts& facts);
// Exit: writes every registry value in the order of kStoredSettings, and the filter file.
// Failures are not reported.
void saveSettings(const AppSettings& settings);

// The one instance of the running program.
AppSettings& appSettings();
