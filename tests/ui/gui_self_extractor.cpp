// The self-extractor scenario: a signed self-extractor and self-installer made through the signing
// window, then the self-extractor run through its own dialog.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "crypto/pass_phrase.h"
#include "keystore/signature_id.h"
#include "signer/win32/resource.h"
#include "stubs/sfx_resource.h"
#include "tests/certs/test_keys.h"
#include "tests/install/zip_builder.h"
#include "tests/signer/fixtures.h"
#include "tests/trailer/trailer_reader.h"
#include "tests/ui/gui_driver.h"

namespace gui {

namespace {

// Clicks a check box the way the mouse does, so that it changes its state before it reports.
void clickBox(HWND dialog, int id) {
    // The click is posted, not sent, so the test does not wait inside the dialog's handler. The
    // pause then gives the dialog time to act on it before its fields are read.
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    pause(300);
}

// A second top-level dialog of that title (a message box over a dialog of the same title).
HWND waitOtherDialog(const std::string& title, HWND except) {
    // Looks every 100 ms, for about 20 seconds in all.
    for (int waited = 0; waited < 20000; waited += 100) {
        // Passing the last match back as the starting point makes FindWindowExA go on to the next
        // window of the same title; null ends the round. "#32770" is the window class of Windows
        // dialogs and message boxes.
        for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "#32770", title.c_str()));) {
            if (w != except && IsWindowVisible(w)) {
                // A window can be visible before its texts are set, hence the short wait before it
                // is handed back.
                pause(300);
                return w;
            }
        }
        Sleep(100);
    }
    // The failure is recorded here, so a caller only has to test for null.
    check(false, "second window appears: " + title);
    return nullptr;
}

}  // namespace

void selfExtractor(const std::string& exe) {
    // The names are bound by position, so their order must match what prepareSigning returns. The
    // folders end in a backslash, as file names are joined to them directly.
    const auto [base, user, sig, in, out, id] = prepareSigning(exe, 4);
    std::string unzipped = base + "unzipped\\";
    const std::string readme = "Read me first.\r\n";
    const std::string data(5000, 'd');
    ZipMember first, second;
    first.name = "readme.txt";
    first.data = readme;
    // ZIP member names use a forward slash. The unpacked file is later looked for as
    // docs\data.txt, so the folder must have been made as well.
    second.name = "docs/data.txt";
    second.data = data;
    writeFileText(in + "a.b.zip", buildZip({first, second}));
    // Both folders are set before openSigningWindow, so that the program finds them when it
    // starts.
    settingsKey().writeText("DefSignDir", in);
    settingsKey().writeText("DefSignOutDir", out);
    HWND signing = openSigningWindow(exe);
    if (!signing) return;

    press(signing, IDC_SELF_EXTRACTOR);
    enterPassPhrase("secret");
    HWND open = waitDialog("Open the ZIP file you want to make into a self-extractor");
    if (!open) return;
    chooseFile(open, in + "a.b.zip");
    // Each dialog must be gone before the next is awaited, so that keystrokes and clicks do not
    // reach the old one.
    waitGone(open);
    HWND save = waitDialog("Save the signed self-extractor as...");
    if (!save) return;
    chooseFile(save, out + "a.b.exe");
    waitGone(save);
    HWND options = waitDialog("Quorvane Self Extracting Archive");
    if (!options) return;
    checkStarts(itemText(options, IDC_SFXO_WELCOME), "Please type your welcome message",
                "welcome text at first");
    checkEqual(itemText(options, IDC_SFXO_FOLDER), "\\unzipped\\", "folder at first");
    check(!enabled(options, IDC_SFXO_PROGRAM), "program field disabled while its box is off");
    for (int field : {IDC_SFXO_WELCOME, IDC_SFXO_FOLDER, IDC_SFXO_PROGRAM}) {
        // EM_GETLIMITTEXT returns the limit itself, so the rule is tested without typing a long
        // text.
        check(SendMessageA(GetDlgItem(options, field), EM_GETLIMITTEXT, 0, 0) == 254,
              "field " + std::to_string(field) + " holds at most 254 characters");
    }
    // This text must come back word for word in the finished self-extractor's own dialog further
    // down.
    setItemText(options, IDC_SFXO_WELCOME, "Welcome from the signing window.");
    screenshot(options, "self-extractor-options");
    press(options, IDOK);
    waitGone(options);
    // The serial number going from 7 to 8 marks the end of signing. The loop gives it about 10
    // seconds and reports nothing itself; the check of the serial below does that.
    for (int i = 0; i < 100 && itemText(signing, IDC_SERIAL_TEXT) != "8"; ++i) pause(100);
    checkEqual(itemText(signing, IDC_STATUS),
               "The self-extractor is successfully created and signed.", "status");
    checkEqual(itemText(signing, IDC_SERIAL_TEXT), "8", "serial raised");
    screenshot(signing, "signing-log-after-self-extractor");
    testtrailer::ReadTrailer t;
    // An empty answer from verified means no complaint. The call also fills t, which the next
    // check reads.
    checkEqual(verified(out + "a.b.exe", t), "", "the self-extractor verifies");
    // The signature carries 7 while the window already shows 8: the window shows the number for
    // the next signature.
    check(t.sigBlock == 'X' && t.serialNumber == 7, "executable mode, serial 7");

    // The self-installer's dialog and its rules.
    press(signing, IDC_SELF_INSTALLER);
    open = waitDialog("Open the ZIP file you want to make into a self-installer");
    if (!open) return;
    chooseFile(open, in + "a.b.zip");
    waitGone(open);
    save = waitDialog("Save the signed self-installer as...");
    if (!save) return;
    chooseFile(save, out + "setup-a.exe");
    waitGone(save);
    options = waitDialog("Specify Self-Installer Options");
    if (!options) return;
    checkEqual(itemText(options, IDC_SFIO_SETUP), "setup.exe", "setup program at first");
    checkEqual(itemText(options, IDC_SFIO_PROGRAM), "_isdel.exe", "program to wait for at first");
    screenshot(options, "self-installer-options");
    clickBox(options, IDC_SFIO_DELETE);
    check(!enabled(options, IDC_SFIO_WAIT_SETUP) && !enabled(options, IDC_SFIO_PROGRAM),
          "Delete off disables the conditions");
    // The name disappears with Delete off and returns with the second click, so the dialog has to
    // remember it in between.
    checkEqual(itemText(options, IDC_SFIO_PROGRAM), "", "Delete off empties the name");
    clickBox(options, IDC_SFIO_DELETE);
    checkEqual(itemText(options, IDC_SFIO_PROGRAM), "_isdel.exe", "Delete on puts the name back");
    press(options, IDOK);
    waitGone(options);
    // The archive holds no setup.exe: a warning in the log and a question, No the default.
    answerBox("Setup Program Not in the Archive",
              "The ZIP file:\n" + in +
                  "a.b.zip\ndoes not hold the setup program:\nsetup.exe\n\n"
                  "The self-installer will not be able to start it. Do you want to make the "
                  "self-installer anyway?",
              IDYES, "setup-program-not-in-archive", IDNO);
    // The second signature raises the number from 8 to 9, again the sign that the work is done.
    for (int i = 0; i < 100 && itemText(signing, IDC_SERIAL_TEXT) != "9"; ++i) pause(100);
    // The three log lines are matched as one piece, which fixes their order: the warning comes
    // after the start of making and before signing.
    checkContains(itemText(signing, IDC_MESSAGES),
                  "Making the self-installer....\r\nWarning: the ZIP file does not hold the setup "
                  "program setup.exe.\r\nStart signing self-installer....\r\n",
                  "the warning in the log");
    screenshot(signing, "signing-log-after-self-installer");
    checkEqual(itemText(signing, IDC_STATUS),
               "The self-installer is successfully created and signed.", "installer status");
    checkEqual(verified(out + "setup-a.exe", t), "", "the self-installer verifies");

    press(signing, IDC_SIGNING_EXIT);
    waitGone(signing);
    HWND steps = waitDialog(kStepsTitle);
    if (!steps) return;
    press(steps, IDC_STEPS_EXIT);
    // The self-extractor's dialog has the same title as the signing program's options dialog, so
    // that program has to be out of the way before the title is searched for again.
    if (!waitProgramEnd()) return;

    // The self-extractor at work: its dialog, a folder typed in, the files unpacked.
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION sfx{};
    // The path is quoted so that a space in it does not split the command line. CreateProcessA
    // takes this argument as a writable buffer, hence data() on a string that is not const.
    std::string command = "\"" + out + "a.b.exe\"";
    if (!check(CreateProcessA((out + "a.b.exe").c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                              nullptr, out.c_str(), &si, &sfx) != FALSE,
               "the self-extractor starts"))
        return;
    HWND running = waitDialog("Quorvane Self Extracting Archive");
    if (running) {
        checkEqual(itemText(running, IDC_SFX_WELCOME), "Welcome from the signing window.",
                   "the welcome text as typed");
        checkEqual(itemText(running, IDC_SFX_FOLDER), "\\unzipped\\", "the stored folder");
        checkEqual(itemText(running, IDC_SFX_SIGNER),
                   std::string("Signed by: Ann Example\r\nSignature ID: ") + id, "the signer");
        screenshot(running, "self-extractor-running");
        setItemText(running, IDC_SFX_FOLDER, unzipped);
        // Posted, because a sent message would return only when its handler is finished, and the
        // closing message has to be answered meanwhile.
        PostMessageA(running, WM_COMMAND, IDOK, 0);
        // The message box has the dialog's own title, so the dialog is passed as the window to
        // leave out.
        if (HWND box = waitOtherDialog("Quorvane Self Extracting Archive", running)) {
            checkEqual(itemText(box, kMessageText), "The files were unzipped to\n" + unzipped,
                       "the closing message");
            screenshot(box, "self-extractor-done");
            press(box, IDOK);
        }
    }
    // Stands for "no exit code". If the wait runs out, the process is killed and 99 remains, so
    // the check for 0 fails.
    DWORD code = 99;
    if (WaitForSingleObject(sfx.hProcess, 15000) == WAIT_OBJECT_0)
        GetExitCodeProcess(sfx.hProcess, &code);
    else
        TerminateProcess(sfx.hProcess, 1);
    CloseHandle(sfx.hProcess);
    CloseHandle(sfx.hThread);
    check(code == 0, "the self-extractor ends with 0");
    std::vector<uint8_t> got = readFileBytes(unzipped + "readme.txt");
    checkEqual(std::string(got.begin(), got.end()), readme, "readme.txt unpacked");
    got = readFileBytes(unzipped + "docs\\data.txt");
    check(std::string(got.begin(), got.end()) == data, "docs\\data.txt unpacked");

    // The same file unattended: no dialog, the folder from the command line.
    std::string silent = base + "silent\\";
    // The folder follows /D= without quotes, as the last thing on the line.
    command = "\"" + out + "a.b.exe\" /S /D=" + silent;
    PROCESS_INFORMATION quiet{};
    if (check(CreateProcessA((out + "a.b.exe").c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, out.c_str(), &si, &quiet) != FALSE,
              "the self-extractor starts with /S /D=")) {
        // Must be set again: code still holds the first run's result, and a 0 left there would
        // hide a timeout.
        code = 99;
        if (WaitForSingleObject(quiet.hProcess, 15000) == WAIT_OBJECT_0)
            GetExitCodeProcess(quiet.hProcess, &code);
        else
            TerminateProcess(quiet.hProcess, 1);
        CloseHandle(quiet.hProcess);
        CloseHandle(quiet.hThread);
        check(code == 0, "the unattended run ends with 0");
        got = readFileBytes(silent + "docs\\data.txt");
        check(std::string(got.begin(), got.end()) == data, "unattended: docs\\data.txt unpacked");
    }
}

}  // namespace gui
