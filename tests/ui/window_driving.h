// What the programs that drive our windows from another process share: a result file of checks,
// finding, reading and working windows through window messages, and numbered pictures of them.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace gui {

inline constexpr int kMessageText = 65535;  // the text of a message box

// Opens the result file and makes the picture folder; false when the file cannot be made. Without
// it (a test program of its own) checks are only counted.
bool startResults(const std::string& shots, const std::string& resultFile);
// Writes the closing "RESULT PASS" or "RESULT FAIL n" line and closes the file; the driver's exit
// code (0 when every check passed).
int endResults();

void note(const std::string& line);
// Line ends as \n, for the result file.
std::string shown(const std::string& text);
bool check(bool ok, const std::string& what);
bool checkEqual(const std::string& got, const std::string& want, const std::string& what);
bool checkStarts(const std::string& got, const std::string& prefix, const std::string& what);
bool checkContains(const std::string& got, const std::string& part, const std::string& what);

// The visible dialog with this title, or nullptr.
HWND findDialog(const std::string& title);
void pause(int ms = 150);
HWND waitDialog(const std::string& title, int ms = 20000);
bool waitGone(HWND w, int ms = 10000);
std::string windowText(HWND w);
std::string itemText(HWND dialog, int id);
// A control anywhere below parent, inside the panels of file dialogs too.
HWND findChild(HWND parent, int id);
void setItemText(HWND dialog, int id, const std::string& text);
bool enabled(HWND dialog, int id);
// Waits for every one of the controls to be enabled, as a window may enable them a moment after
// the one it closed has gone; false when they are not within ms.
bool waitEnabled(HWND dialog, std::initializer_list<int> ids, int ms = 10000);
// Posted, so that a modal window the button opens does not block the driver.
void press(HWND dialog, int id);
// The control that has the keyboard focus in the dialog's thread.
HWND focusOf(HWND dialog);
bool isDefault(HWND dialog, int id);
// A picture of the window as the screen shows it, numbered in the order the windows were met.
void screenshot(HWND w, const std::string& name);
// The same for a window that may close while it is pictured: true when a picture was kept, and no
// check either way.
bool pictureIfStillShown(HWND w, const std::string& name);
// Waits for a message box whose text starts as given, saves its picture (unless shot is empty) and
// presses a button.
void answerBoxStarting(const std::string& title, const std::string& textStart, int button,
                       const std::string& shot, int waitMs = 20000);

}  // namespace gui
