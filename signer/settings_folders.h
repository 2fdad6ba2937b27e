// Where the windowed signer keeps its files: the home, user, signature, test and work folders and
// the user folder's two small files, derived at start-up from the program path, the user name and
// the stored folder values, with a fallback where a folder cannot be made.
#pragma once

#include <string>

namespace platform {
class SettingsKey;
}
struct AppSettings;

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

// Fills the folders and files of the settings (UserProfDir, SigFolder and TestDir from the key
// when stored), making the user, test and work folders.
void deriveFolders(const platform::SettingsKey& key, AppSettings& settings,
                   const StartupFacts& facts);
