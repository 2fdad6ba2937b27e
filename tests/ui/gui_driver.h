// What the GUI test driver's scenarios share: checks written to the result file, finding and
// working windows of vanemark through window messages, pictures, and the settings key.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings.h"

namespace gui {

inline constexpr const char* kStepsTitle = "Quorvane (tm) File Signer - Version 1.2";
inline constexpr const char* kSigningTitle = "Quorvane File Signer - Version 1.2";
inline constexpr int kMessageText = 65535;  // the text of a message box

void note(const std::string& line);
bool check(bool ok, const std::string& what);
bool checkEqual(const std::string& got, const std::string& want, const std::string& what);
bool checkStarts(const std::string& got, const std::string& prefix, const std::string& what);
bool checkContains(const std::string& got, const std::string& part, const std::string& what);

HWND findDialog(const std::string& title);
void pause(int ms = 150);
HWND waitDialog(const std::string& title, int ms = 20000);
bool waitGone(HWND w, int ms = 10000);
std::string windowText(HWND w);
std::string itemText(HWND dialog, int id);
void setItemText(HWND dialog, int id, const std::string& text);
bool enabled(HWND dialog, int id);
// Posted, so that a modal window the button opens does not block the driver.
void press(HWND dialog, int id);
bool isDefault(HWND dialog, int id);
void screenshot(HWND w, const std::string& name);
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

// A control anywhere below parent, inside the panels of file dialogs too.
HWND findChild(HWND parent, int id);
// Types a name into an Explorer-style file dialog and presses its OK button.
void chooseFile(HWND dialog, const std::string& path);
// Waits for a file dialog, saves its picture (when shot is given), chooses the full path in it and
// waits until it has closed.
bool chooseInFileDialog(const std::string& title, const std::string& path,
                        const std::string& shot = "");

}  // namespace gui
