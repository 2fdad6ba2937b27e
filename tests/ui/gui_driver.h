// What the GUI test driver's scenarios share beyond the window driving: vanemark's titles, message
// boxes, the program under test, files and the settings key.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "tests/ui/window_driving.h"

namespace gui {

inline constexpr const char* kStepsTitle = "Quorvane (tm) File Signer - Version 1.2";
inline constexpr const char* kSigningTitle = "Quorvane File Signer - Version 1.2";

// Waits for a message box, checks its text (and, when given, which button Enter presses), saves
// its picture and presses a button.
void answerBox(const std::string& title, const std::string& text, int button,
               const std::string& shot, int defaultButton = 0);

bool startProgram(const std::string& exe);
bool waitProgramEnd();
std::vector<uint8_t> readFileBytes(const std::string& path);
void writeFileText(const std::string& path, const std::string& text);
platform::SettingsKey settingsKey();
std::string setting(const char* name);

// Scenarios with files of their own.
void notarization(const std::string& exe);
void idServer(const std::string& exe);
void zipArchives(const std::string& exe);
void selfExtractor(const std::string& exe);
void generation(const std::string& exe);
void verifier(const std::string& exe);

}  // namespace gui

namespace testtrailer {
struct ReadTrailer;
}

namespace gui {

// Types the pass phrase into its dialog and presses OK.
void enterPassPhrase(const std::string& text);
// Writes the real test key n into folder as "<signature ID>.key" under passPhrase; returns the ID.
std::string writeKeyFile(const std::string& folder, int n, const std::string& passPhrase);
// Reads the file's last trailer into t and checks it: "" or why it fails.
std::string verified(const std::string& path, testtrailer::ReadTrailer& t);

// The folders a signing-window scenario works in, beside vanemark.exe, and the key it signs with.
struct SigningFolders {
    std::string base, user, sig, in, out, id;
};
// Clears the signer's settings, makes the folders, writes test key n under "secret" into the
// signature folder and stores the settings every signing-window scenario starts from (the key as
// the current signature, the signer's name "Ann Example", serial number 7).
SigningFolders prepareSigning(const std::string& exe, int n);
// Starts vanemark and goes from the steps window to the signing window: that window, or nullptr.
HWND openSigningWindow(const std::string& exe);

}  // namespace gui

namespace gui {

// Types a name into an Explorer-style file dialog and presses its OK button.
void chooseFile(HWND dialog, const std::string& path);
// Waits for a file dialog, saves its picture (when shot is given), chooses the full path in it and
// waits until it has closed.
bool chooseInFileDialog(const std::string& title, const std::string& path,
                        const std::string& shot = "");

}  // namespace gui
