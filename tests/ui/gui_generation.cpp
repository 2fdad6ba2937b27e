// Signature generation in the real windows: the validity and entropy dialogs, the status window
// with the pass phrase typed while the worker runs and after it finished, Retry and Cancel for a
// signature folder that went away, an abort, the summary and the steps window's second appearance;
// then vanecli signs a file with the new key.
#include <windows.h>
// After windows.h: it needs its types.
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "signer/win32/resource.h"
#include "tests/signer/fixtures.h"
#include "tests/ui/gui_driver.h"

namespace gui {

namespace {

// The status window has kStatusTitle while the worker runs and kFinishedTitle afterwards, so the
// title under which it is found also tells the worker's state.
const char* const kValidityTitle = "Please specify the validity period of your signature";
const char* const kEntropyTitle = "Generating a Random Number for Digital Signature";
const char* const kStatusTitle = "Generating Digital Signature......Please wait....";
const char* const kFinishedTitle = "Signature Generation Finished. Please enter a pass phrase.";
const char* const kSummaryTitle = "Digital Signature Generation Finished.";

// True for a folder as well as for a file, since only the lookup of the attributes has to succeed.
bool fileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The pattern is appended to folder as it stands, so folder must end with a backslash. Subfolders
// are left out, and so are the "." and ".." entries that "*" finds.
int countFiles(const std::string& folder, const char* pattern) {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + pattern).c_str(), &data);
    // A folder that is missing and one with no match both end here and count as 0.
    if (h == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
    } while (FindNextFileA(h, &data));
    FindClose(h);
    return n;
}

// vanemark with its key computation slowed down by pauseMs after each progress step.
bool startWithPause(const std::string& exe, const char* pauseMs) {
    // The variable is set in the driver's own environment, where the started program inherits it.
    // It stays there for later starts, so each scenario passes its own value, even "0".
    SetEnvironmentVariableA("QVN_TEST_GENERATION_PAUSE_MS", pauseMs);
    return startProgram(exe);
}

bool exitProgram(HWND steps) {
    press(steps, IDC_STEPS_EXIT);
    return waitProgramEnd();
}

// Runs a program to its end; its exit code, or -1.
int runProgram(const std::string& exe, const std::string& arguments) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The quotes keep a program path with spaces together as the first argument. The caller has to
    // quote its own arguments in the same way.
    std::string command = "\"" + exe + "\" " + arguments;
    if (!CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &si, &pi))
        return -1;
    // This value stays when the program has not ended within 60 seconds, so a timeout gives -1
    // just as a failed start does. The process is not stopped then; only the handles are closed.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

// The dialog's static texts in template order.
std::vector<HWND> statics(HWND dialog) {
    std::vector<HWND> found;
    // The walk follows the sibling order, which for a dialog is the order of creation from the
    // template. checkValidityColumns relies on it to tell equal texts apart.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[16] = {};
        GetClassNameA(c, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") == 0) found.push_back(c);
    }
    return found;
}

// Screen coordinates let the edges of different controls be compared directly, without mapping
// them from one parent to another. If the call fails, the rectangle is all zeros.
RECT screenRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

// The templates' font, made in this process: the program's own font handle means nothing here.
HFONT dialogFont() {
    HDC screen = GetDC(nullptr);
    // A negative height asks for the character height without the internal leading, which is how
    // point sizes are meant. At 96 dots per inch, 8 points give 8 * 96 / 72 = 10.67, rounded to
    // -11.
    int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    // The caller owns the font and has to delete it, as wrappedHeight does.
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       "MS Shell Dlg");
}

// The height the text takes in the templates' font when it wraps at width pixels.
int wrappedHeight(const std::string& text, int width) {
    HDC dc = GetDC(nullptr);
    HFONT font = dialogFont();
    HGDIOBJ old = SelectObject(dc, font);
    RECT need{0, 0, width, 0};
    // DT_CALCRECT draws nothing and only moves the bottom edge to where the text ends. As the
    // rectangle starts at 0, that edge is the height. DT_NOPREFIX keeps an ampersand as an
    // ordinary character.
    DrawTextA(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // A font must not be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return need.bottom;
}

// Each column head sits over its From box and each range under its To box, centred on it.
void checkValidityColumns(HWND v) {
    const char* heads[] = {"Year", "Month", "Day", "Hour", "Min", "Sec"};
    const char* ranges[] = {"(1970-2036)", "(1-12)", "(1-31)", "(0-23)", "(0-59)", "(0-59)"};
    std::vector<HWND> texts = statics(v);
    // This index only moves forward and is shared by both loops. The second "(0-59)" therefore
    // finds the static for Sec and not the one for Min again, and the ranges have to come after
    // the heads in the template.
    size_t next = 0;
    auto following = [&](const char* text) -> HWND {
        for (; next < texts.size(); ++next) {
            if (windowText(texts[next]) == text) return texts[next++];
        }
        return nullptr;
    };
    for (int k = 0; k < 6; ++k) {
        HWND head = following(heads[k]);
        if (!check(head != nullptr, std::string("column head ") + heads[k])) return;
        RECT h = screenRect(head), box = screenRect(GetDlgItem(v, IDC_VALIDITY_FIRST_BOX + k));
        // The sum of left and right is twice the centre, so a difference of 2 lets the centres be
        // one pixel apart. A head from 10 to 50 and a box from 12 to 50 give 60 and 62, which
        // passes.
        check(std::abs((h.left + h.right) - (box.left + box.right)) <= 2 && h.bottom <= box.top,
              std::string("head ") + heads[k] + " centred over its box");
    }
    for (int k = 0; k < 6; ++k) {
        HWND range = following(ranges[k]);
        if (!check(range != nullptr, std::string("range ") + ranges[k])) return;
        // The twelve boxes have consecutive IDs: offsets 0 to 5 are the From boxes and 6 to 11 the
        // To boxes, both from year to second.
        RECT r = screenRect(range), box = screenRect(GetDlgItem(v, IDC_VALIDITY_FIRST_BOX + 6 + k));
        check(std::abs((r.left + r.right) - (box.left + box.right)) <= 2 && r.top >= box.bottom,
              std::string("range ") + ranges[k] + " centred under its box");
        // The text fits its static on one line, so no range is cut.
        check(wrappedHeight(ranges[k], r.right - r.left) <= r.bottom - r.top,
              std::string("range ") + ranges[k] + " fits its column");
    }
}

// The group "What is a Digital Signature?" holds its three texts as one paragraph that fits.
void checkSignatureParagraph(HWND status) {
    // The text must match character for character, line breaks included. The separate " " pieces
    // stand where one sentence has to run on without a break.
    const std::string paragraph =
        std::string(
            "A digital signature consists of two parts, the secret part (called the private key) "
            "and a public part (the public key). The private key is used for signing files and "
            "must be kept secret. The public key is used for verifying signature") +
        " " +
        "and should be made as widely known as possible. Your private key is in file:\n     "
        "<signature ID>.key\nencrypted by your pass phrase. Your signature will be extremely "
        "difficult to forge unless someone obtains this file AND guesses out your" +
        " " + "pass phrase.";
    HWND found = nullptr;
    bool split = false;
    for (HWND t : statics(status)) {
        if (windowText(t) == paragraph) found = t;
        // rfind with position 0 only tests the start of the text. A match means that the paragraph
        // was divided over several statics, which would also leave found empty.
        split = split || windowText(t).rfind("and should be made", 0) == 0;
    }
    check(!split, "no second static starting mid-sentence");
    if (!check(found != nullptr, "one static holds the whole paragraph")) return;
    RECT client{};
    GetClientRect(found, &client);
    // The text is wrapped at the width of the static's client area, the space it can really use,
    // and the height is compared with that same area.
    int need = wrappedHeight(paragraph, client.right);
    check(need <= client.bottom, "the paragraph fits its static: " + std::to_string(need) + " of " +
                                     std::to_string(client.bottom) + " pixels");
}

// The validity dialog: checks the defaults against the clock, tries a bad box, accepts.
void validityDialog(bool detailed) {
    HWND v = waitDialog(kValidityTitle);
    if (!v) return;
    if (detailed) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        std::string from[6], to[6];
        for (int k = 0; k < 6; ++k) {
            from[k] = itemText(v, IDC_VALIDITY_FIRST_BOX + k);
            to[k] = itemText(v, IDC_VALIDITY_FIRST_BOX + 6 + k);
        }
        // Only the date is compared with the clock, because the time of day moves on between the
        // opening of the dialog and this reading.
        checkEqual(from[0] + "-" + from[1] + "-" + from[2],
                   std::to_string(now.wYear) + "-" + std::to_string(now.wMonth) + "-" +
                       std::to_string(now.wDay),
                   "From date is today");
        // The year alone may differ: a From year of 2020 needs a To year of 2025, with the other
        // five boxes equal.
        check(to[0] == std::to_string(std::stoi(from[0]) + 5) && to[1] == from[1] &&
                  to[2] == from[2] && to[3] == from[3] && to[4] == from[4] && to[5] == from[5],
              "To is From five years later");
        check(focusOf(v) == GetDlgItem(v, IDOK), "focus on OK");
        checkValidityColumns(v);
        screenshot(v, "validity");
        std::string day = from[2];
        // Both boxes are made bad at once. The first OK has to stop at the From day, and only
        // after its repair does the second OK get as far as the To year, where 2037 is one above
        // the limit.
        setItemText(v, IDC_VALIDITY_FIRST_BOX + 2, "12a");
        setItemText(v, IDC_VALIDITY_FIRST_BOX + 6, "2037");
        press(v, IDOK);
        answerBoxStarting("vanemark", "Please enter an integer.", IDOK, "validity-not-a-number");
        check(focusOf(v) == GetDlgItem(v, IDC_VALIDITY_FIRST_BOX + 2), "focus on From day");
        setItemText(v, IDC_VALIDITY_FIRST_BOX + 2, day);
        press(v, IDOK);
        answerBoxStarting("vanemark", "Please enter an integer between 1970 and 2036.", IDOK, "");
        check(focusOf(v) == GetDlgItem(v, IDC_VALIDITY_FIRST_BOX + 6), "focus on To year");
        // With the default year back, both dates are valid again and the OK below can close the
        // dialog.
        setItemText(v, IDC_VALIDITY_FIRST_BOX + 6, to[0]);
    }
    // The pointer goes off the dialogs before the entropy dialog opens, so that only the
    // driver's moves reach it (moving it later would itself be a move over the dialog).
    SetCursorPos(0, 0);
    pause(300);
    press(v, IDOK);
    check(waitGone(v), "validity dialog closes with OK");
}

void moveMouse(HWND dialog, int count) {
    // The steps of 37 and 53 make each position differ from the one before: k = 1 gives (37, 53)
    // and k = 4 gives (148, 12). SendMessage returns after the dialog has handled the move, so the
    // progress bar can be read straight after the loop.
    for (int k = 0; k < count; ++k) {
        int x = (k * 37) % 300, y = (k * 53) % 200;
        SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    }
}

// The entropy dialog closes exactly with the 383rd mouse move.
void entropyDialog(bool detailed) {
    HWND e = waitDialog(kEntropyTitle);
    if (!e) return;
    HWND bar = GetDlgItem(e, IDC_ENTROPY_PROGRESS);
    // A stray move before this point would shift all the counts below, so the bar must still be at
    // 0.
    check(SendMessageA(bar, PBM_GETPOS, 0, 0) == 0, "no sample before the driver's moves");
    moveMouse(e, 192);
    if (detailed) {
        // The expected counts fit a sample at every third move, beginning with the second: move
        // 191 brings the 64th sample, move 380 the 127th and move 383 the 128th.
        check(SendMessageA(bar, PBM_GETPOS, 0, 0) == 64, "64 samples after 192 moves");
        pause(600);
        screenshot(e, "entropy-half-way");
    }
    moveMouse(e, 190);
    // A dialog that closed too early gets time to disappear before the check that it is still
    // open. The moves so far are 192 + 190 = 382.
    pause(300);
    check(IsWindow(e) && IsWindowVisible(e), "still open after 382 moves");
    if (detailed) check(SendMessageA(bar, PBM_GETPOS, 0, 0) == 127, "127 samples after 382 moves");
    moveMouse(e, 1);
    check(waitGone(e), "entropy dialog closes with the 383rd move");
}

// Generate, the validity dialog and the entropy dialog; the status window while it still works.
HWND startGeneration(HWND steps, bool detailed, bool waitStatus = true) {
    check(enabled(steps, IDC_GENERATE), "Generate enabled");
    press(steps, IDC_GENERATE);
    validityDialog(detailed);
    entropyDialog(detailed);
    // With waitStatus false the result is nullptr by design. A worker that is not slowed down may
    // finish before the working title is seen, so such a caller waits for the finished title
    // itself.
    return waitStatus ? waitDialog(kStatusTitle, 10000) : nullptr;
}

// Each pass phrase takes two calls, the entry and its verification, because the dialog uses the
// same box and button for both.
void typePassPhrase(HWND status, const std::string& text) {
    setItemText(status, IDC_GEN_PASSPHRASE, text);
    press(status, IDOK);
}

// The summary: its texts, then Exit or Continue. Returns the new signature's ID.
std::string summary(const std::string& sig, bool continueButton, bool picture) {
    // The long limit covers the rest of the key computation, which may still be running when the
    // pass phrase has been accepted.
    HWND s = waitDialog(kSummaryTitle, 180000);
    if (!s) return {};
    std::string text = itemText(s, IDC_SUMMARY_TEXT);
    const std::string head = " A new digital signature is generated:\n ID = ";
    check(text.rfind(head, 0) == 0, "summary text: [" + shown(text) + "]");
    // The ID is the 32 characters right after the head. The expected file names and the caller's
    // paths are built from it.
    std::string id = text.substr(head.size(), 32);
    check(text.find("GMT\n (Local: ") != std::string::npos &&
              text.find("\nThe signature is stored in folder:\n" + sig) != std::string::npos,
          "summary validity and folder");
    checkEqual(itemText(s, IDC_SUMMARY_PRIVATE), id + ".key", "private file name");
    checkEqual(itemText(s, IDC_SUMMARY_PUBLIC), id + ".txt", "public file name");
    if (picture) screenshot(s, "summary");
    press(s, continueButton ? IDC_SUMMARY_CONTINUE : IDC_SUMMARY_EXIT);
    check(waitGone(s),
          std::string("summary closes with ") + (continueButton ? "Continue" : "Exit"));
    if (continueButton) {
        // Continue goes on to the submission at the ID server.
        HWND entry = waitDialog(
            "Submit Your Signature to ID Server - Please enter information to be submitted.");
        if (check(entry != nullptr, "Continue opens the ID entry dialog")) {
            // Cancel ends the detour before the driver submits anything.
            press(entry, IDCANCEL);
            waitGone(entry);
        }
    }
    return id;
}

// Pass phrase typed while the worker still runs (the program slows the worker down).
std::string whileComputing(const std::string& exe, const std::string& sig) {
    // The pause keeps the worker busy while the driver checks the window and types the phrase
    // twice; the checks for the working state depend on it.
    if (!startWithPause(exe, "400")) return {};
    HWND steps = waitDialog(kStepsTitle);
    if (!steps) return {};
    HWND status = startGeneration(steps, true);
    if (!status) return {};
    check(!enabled(steps, IDC_GENERATE) && !enabled(steps, IDC_STEP3) &&
              !enabled(steps, IDC_STEPS_EXIT),
          "Generate, Step 3 and Exit disabled while generating");
    checkEqual(itemText(status, IDC_GEN_STATUS),
               "Signature Generation Status: Working.... Please wait...", "status line");
    checkEqual(itemText(status, IDC_GEN_PROMPT), "Please enter a pass phrase:", "prompt");
    check(focusOf(status) == GetDlgItem(status, IDC_GEN_PASSPHRASE), "focus on the pass phrase");
    checkSignatureParagraph(status);
    pause(600);  // what the closed dialog covered is painted again
    screenshot(status, "status-working");
    typePassPhrase(status, "gui pass phrase");
    checkEqual(itemText(status, IDC_GEN_PROMPT),
               "Please enter your pass phrase again for verification:", "verification prompt");
    screenshot(status, "status-verifying");
    typePassPhrase(status, "gui pass phrase");
    checkEqual(itemText(status, IDC_GEN_INSTRUCTION),
               "Pass phrase OK. Please wait for signature generation to complete.",
               "accepted while computing");
    check(!enabled(status, IDC_GEN_PASSPHRASE), "pass-phrase box disabled");
    // The working title shows that the phrase was accepted before the computation ended, which is
    // the case this scenario is for.
    check(findDialog(kStatusTitle) == status, "the worker still runs");
    screenshot(status, "status-pass-phrase-ok");
    std::string id = summary(sig, false, true);
    check(fileExists(sig + id + ".key") && fileExists(sig + id + ".txt"), "both files written");
    // A finished run must leave only the final names behind, with no "*.new" file beside them.
    check(countFiles(sig, "*.new") == 0, "nothing half-written left");
    checkEqual(itemText(steps, IDC_STEP3), "Create\nSigned\n Files", "second appearance");
    check(enabled(steps, IDC_GENERATE) && enabled(steps, IDC_STEPS_EXIT), "Generate and Exit back");
    screenshot(steps, "steps-after-generation");
    // The ID is returned even if the program did not end properly, since the caller can still use
    // the key. The setting is read only after the program has ended.
    if (!exitProgram(steps)) return id;
    checkEqual(setting("DefZIPKeyFile"), sig + id + ".key", "the new signature is current");
    return id;
}

// Pass phrase typed after the worker finished, with a wrong verification first; Continue.
std::string afterFinishing(const std::string& exe, const std::string& sig) {
    // The "0" replaces the "400" that the scenario before left in the environment.
    if (!startWithPause(exe, "0")) return {};
    HWND steps = waitDialog(kStepsTitle);
    if (!steps) return {};
    startGeneration(steps, false, false);
    HWND status = waitDialog(kFinishedTitle, 180000);
    if (!status) return {};
    checkEqual(itemText(status, IDC_GEN_STATUS), "Signature Generation Status: Finished.",
               "finished status line");
    checkEqual(itemText(status, IDC_GEN_EXPLANATION), "", "explanation emptied");
    check(SendMessageA(GetDlgItem(status, IDC_GEN_PROGRESS), PBM_GETPOS, 0, 0) == 99,
          "progress at 99");
    screenshot(status, "status-finished");
    // The second phrase differs from the first, so verification fails. The dialog then goes back
    // to the first prompt, and the right phrase has to be typed twice from the start.
    typePassPhrase(status, "one");
    typePassPhrase(status, "two");
    answerBoxStarting("vanemark", "Pass phrase verification error! Please try again.", IDOK,
                      "pass-phrase-mismatch");
    checkEqual(itemText(status, IDC_GEN_PROMPT), "Please enter your pass phrase:", "prompt again");
    typePassPhrase(status, "second pass");
    typePassPhrase(status, "second pass");
    std::string id = summary(sig, true, false);
    check(fileExists(sig + id + ".key"), "second key written");
    exitProgram(steps);
    checkEqual(setting("DefZIPKeyFile"), sig + id + ".key", "the second signature is current");
    return id;
}

// The signature folder goes away while the worker runs: Retry, then Cancel; then an abort.
void failures(const std::string& exe, const std::string& sig, const std::string& current) {
    settingsKey().writeText("SigFolder", sig);
    if (!startWithPause(exe, "200")) return;
    HWND steps = waitDialog(kStepsTitle);
    if (!steps) return;
    HWND status = startGeneration(steps, false);
    if (!status) return;
    // RemoveDirectory only removes an empty folder, so the subfolder has to go first. Its result
    // is not checked; the check on the outer folder covers it.
    RemoveDirectoryA((sig + "revoked").c_str());
    check(RemoveDirectoryA(sig.substr(0, sig.size() - 1).c_str()) != FALSE,
          "signature folder removed while the worker runs");
    typePassPhrase(status, "x");
    typePassPhrase(status, "x");
    // Both phrases are in before the worker ends, so this box comes only when the key is computed,
    // hence the long limit. Retry finds the folder still missing and brings the same box again,
    // this time without a new computation to wait for.
    answerBoxStarting("Error Opening Signature File",
                      "ERROR - Cannot open private signature file for output!\n" + sig, IDRETRY,
                      "private-file-retry-cancel", 180000);
    answerBoxStarting("Error Opening Signature File",
                      "ERROR - Cannot open private signature file for output!\n" + sig, IDCANCEL,
                      "");
    check(findDialog(kSummaryTitle) == nullptr, "no summary after Cancel");
    check(waitEnabled(steps, {IDC_GENERATE}), "Generate back after Cancel");

    // Abort while the worker searches.
    CreateDirectoryA(sig.c_str(), nullptr);
    // The folder has been made again, still empty, so a file found after the abort can only come
    // from this run.
    status = startGeneration(steps, false);
    if (!status) return;
    press(status, IDCANCEL);
    answerBoxStarting("Abort the Signature Generation Process?",
                      "I am still busy generating a new digital signature. Do you want to abort?",
                      IDNO, "abort-question");
    // After No, the same window must still be there under its working title, ready for the second
    // Cancel.
    check(findDialog(kStatusTitle) == status, "No keeps the generation");
    press(status, IDCANCEL);
    answerBoxStarting("Abort the Signature Generation Process?", "I am still busy", IDYES, "");
    check(waitGone(status), "Yes closes the status window");
    // Subfolders do not count here, so one such as "revoked" does not fail the check.
    check(countFiles(sig, "*") == 0, "no file after the abort");
    check(waitEnabled(steps, {IDC_GENERATE, IDC_STEPS_EXIT}), "Generate back");
    exitProgram(steps);
    checkEqual(setting("DefZIPKeyFile"), current, "current signature unchanged by the failures");
}

}  // namespace

// The order of the parts matters: the first two scenarios create the keys, failures then needs the
// second one as the current signature, and the console signer at the end uses the first.
void generation(const std::string& exe) {
    clearSignerSettings();
    // The folder keeps its backslash, so names can be appended directly. Without a backslash in
    // exe, npos + 1 wraps to 0 and base is empty, which makes the paths relative.
    std::string base = exe.substr(0, exe.rfind('\\') + 1);
    std::string user = base + "user\\";
    std::string sig = user + "sig\\";
    CreateDirectoryA(user.c_str(), nullptr);
    {
        // The block ends the key object's life before vanemark is started for the first time.
        platform::SettingsKey key = settingsKey();
        key.writeText("UserProfDir", user);
        key.writeText("SigFolder", sig);
    }
    SetCursorPos(0, 0);  // away from the dialogs: only the driver's moves count

    auto started = std::chrono::steady_clock::now();
    std::string first = whileComputing(exe, sig);
    std::string second = afterFinishing(exe, sig);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A scenario that broke off early returns an empty ID and is caught here.
    check(!first.empty() && !second.empty() && first != second, "two different signatures");
    // This check cannot fail; it is there for the time in its message.
    check(true, "two runs took " + std::to_string(seconds) + " s");
    // The failures get a folder of their own, because it is removed during the run and the two
    // finished keys must survive for what follows.
    failures(exe, user + "gone\\", sig + second + ".key");

    // The console signer signs with the first new key and its pass phrase.
    std::string cli = base + "vanecli.exe";
    std::string in = base + "to-sign.txt", out = base + "signed.txt";
    // Binary mode writes the "\r\n" as it stands; text mode would add a second carriage return.
    FILE* f = std::fopen(in.c_str(), "wb");
    if (f) {
        std::fputs("a file to sign\r\n", f);
        std::fclose(f);
    }
    // The values follow -k and -p without a space, and the quotes enclose option and value
    // together, as the pass phrase itself contains spaces. The settings name the second key as
    // current, so the first is given explicitly.
    int code = runProgram(
        cli, "\"-k" + sig + first + ".key\" \"-pgui pass phrase\" \"" + in + "\" \"" + out + "\"");
    check(code == 0, "vanecli signs with the new key: exit " + std::to_string(code));
    check(fileExists(out), "signed file written");
    // Only the pass phrase and the output name differ from the call before, so the phrase is what
    // has to make the difference.
    int wrong = runProgram(
        cli, "\"-k" + sig + first + ".key\" \"-pnot it\" \"" + in + "\" \"" + base + "wrong.txt\"");
    check(wrong != 0, "a wrong pass phrase does not sign");
}

}  // namespace gui
