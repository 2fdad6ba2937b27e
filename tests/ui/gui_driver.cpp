// Drives vanemark.exe through window messages from a separate process: finds its windows by title,
// reads and sets control texts, presses buttons, answers message boxes, and saves a picture of
// every window it meets. Usage: gui_driver SCENARIO VANEMARK_EXE SCREENSHOT_FOLDER RESULT_FILE
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "keystore/settings_location.h"
#include "platform/settings.h"
#include "signer/stored_settings.h"
#include "signer/win32/resource.h"
#include "tests/certs/certificate_issuer.h"
#include "crypto/pass_phrase.h"
#include "keystore/signature_id.h"
#include "tests/certs/test_keys.h"
#include "tests/signer/fixtures.h"
#include "tests/trailer/trailer_reader.h"
#include "tests/ui/gui_driver.h"

namespace gui {

const WPARAM kAboutCommand = 16;  // the About item of the signing window's system menu

// The program under test. startProgram fills it, waitProgramEnd waits on it, and main looks at it
// last to end a program that a scenario left running. There is one at a time.
PROCESS_INFORMATION g_process{};

// Waits for a message box, checks its text, saves its picture and presses a button.
void answerBox(const std::string& title, const std::string& text, int button,
               const std::string& shot, int defaultButton) {
    HWND box = waitDialog(title);
    if (!box) return;
    checkEqual(itemText(box, kMessageText), text, "message \"" + title + "\"");
    // The button that Enter presses is the one drawn as the default.
    if (defaultButton != 0)
        check(isDefault(box, defaultButton), "default button of \"" + title + "\"");
    // The picture has to come before the press, which closes the box.
    screenshot(box, shot);
    press(box, button);
    waitGone(box);
}

// Starts the program with its own folder as the current one. The path is quoted because it may
// contain blanks, and the command line lives in a std::string because CreateProcessA wants a
// buffer it can write to.
bool startProgram(const std::string& exe) {
    std::string folder = exe.substr(0, exe.rfind('\\') + 1);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    std::string command = "\"" + exe + "\"";
    return check(CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                folder.c_str(), &si, &g_process) != FALSE,
                 "vanemark starts");
}

// Gives the program 15 seconds to leave by itself. One that does not is ended by force, so that it
// cannot stand in the way of a later run, and the check is recorded as failed.
bool waitProgramEnd() {
    bool ended = WaitForSingleObject(g_process.hProcess, 15000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(g_process.hProcess, 1);
    return check(ended, "vanemark ends after Exit");
}

bool folderExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string userName() {
    char name[500];
    DWORD size = sizeof name;
    return GetUserNameA(name, &size) ? std::string(name) : std::string();
}

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// the content and not just its presence.
std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

// Writes in binary mode, so line ends reach the file as given. A file that cannot be opened is
// skipped silently and shows up in the checks that need it.
void writeFileText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

platform::SettingsKey settingsKey() {
    return platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);
}

// A value that is not there reads as empty text. The scenarios call this after waitProgramEnd,
// when the program has had its chance to save its settings.
std::string setting(const char* name) {
    std::string value;
    settingsKey().readText(name, value);
    return value;
}

// ------------------------------------------------------------------ first start

void firstStart(const std::string& exe) {
    // With no stored settings the program has to choose its folders and defaults itself, which is
    // what this scenario looks at.
    clearSignerSettings();
    std::string home = exe.substr(0, exe.rfind('\\') + 1);
    // The expected user folder is named after the Windows user and lies beside the program.
    std::string user = home + userName() + "\\";
    if (!startProgram(exe)) return;
    HWND steps = waitDialog(kStepsTitle);
    if (!steps) return;
    check(folderExists(user), "user folder " + user);
    check(folderExists(user + "temp"), "work folder");
    check(folderExists(home.substr(0, 2) + "\\QVNtest"), "test folder");
    // One look is enough for both folders, because revoked cannot exist without its parent sig.
    check(folderExists(user + "sig\\revoked"), "signature and revoked folders");
    checkEqual(itemText(steps, IDC_STEP3), "Create\n  ZIP\n Files", "Step 3 label");
    check(!enabled(steps, IDC_SUBMIT) && !enabled(steps, IDC_ADDNOTARY),
          "Step 2 and notarization disabled");
    check(enabled(steps, IDC_GENERATE) && isDefault(steps, IDC_GENERATE),
          "Generate is the default");
    checkStarts(itemText(steps, IDC_INSTRUCTIONS), "Since you do not have a digital signature",
                "instructions");
    screenshot(steps, "steps-no-signature");

    press(steps, IDC_ABOUT);
    if (HWND about = waitDialog("About vanemark")) {
        screenshot(about, "about");
        press(about, IDOK);
        waitGone(about);
    }

    press(steps, IDC_SIGFOLDER);
    if (HWND folder = waitDialog("Signature Folder")) {
        checkEqual(itemText(folder, IDC_FOLDER_EDIT), user + "sig\\", "folder box");
        screenshot(folder, "signature-folder");
        // A name without a drive or leading path must be refused. The dialog stays open behind the
        // error box, so Browse can be pressed in it next.
        setItemText(folder, IDC_FOLDER_EDIT, "sig");
        press(folder, IDOK);
        answerBox("Error in Signature Folder Specification",
                  "Full path is required for signature folder!", IDOK, "folder-error");
        press(folder, IDC_FOLDER_BROWSE);
        if (HWND picker = waitDialog("Selete Signature Folder")) {
            checkEqual(itemText(picker, 1090), "Files in the Folder:", "picker label");
            check(!enabled(picker, 1152), "picker name box disabled");
            screenshot(picker, "folder-picker");
            press(picker, IDCANCEL);
            waitGone(picker);
        }
        // Cancel discards the typed "sig": the signing window opened below still names the sig
        // folder of the user.
        press(folder, IDCANCEL);
        waitGone(folder);
    }

    press(steps, IDC_STEP3);
    if (HWND signing = waitDialog(kSigningTitle)) {
        // No key has been chosen yet, so the path in the message is the signature folder followed
        // directly by ".key".
        checkStarts(itemText(signing, IDC_SIGNATURE_TEXT),
                    "ERROR! - Cannot open signature file:\n" + user + "sig\\.key",
                    "signature text without key");
        check(!enabled(signing, IDC_SIGNED_ZIP) && !enabled(signing, IDC_SIGN_OTHER) &&
                  !enabled(signing, IDC_VIEW_CERTS) && !enabled(signing, IDC_UNNOTARIZED),
              "signing controls disabled");
        check(enabled(signing, IDC_ORDINARY_ZIP) && isDefault(signing, IDC_ORDINARY_ZIP),
              "ordinary ZIP is the default");
        checkEqual(itemText(signing, IDC_SERIAL_TEXT), "1", "serial number");
        screenshot(signing, "signing-no-key");
        press(signing, IDC_SIGNING_EXIT);
        waitGone(signing);
    }
    // The window is looked up again by its title instead of trusting the handle from before the
    // signing window opened.
    steps = waitDialog(kStepsTitle);
    if (!steps) return;
    press(steps, IDC_STEPS_EXIT);
    if (!waitProgramEnd()) return;

    platform::SettingsKey key = settingsKey();
    int present = 0;
    for (const StoredSetting& stored : kStoredSettings) {
        const char* name = stored.name;
        std::string text;
        int32_t number = 0;
        // A stored setting is either text or a number, so a name counts as present when one of the
        // two reads succeeds.
        if (key.readText(name, text) || key.readNumber(name, number))
            ++present;
        else
            check(false, std::string("registry value ") + name);
    }
    // The loop cannot notice an entry that has dropped out of kStoredSettings, but this number
    // can. It has to change when a setting is added or removed.
    check(present == 27, "all 27 values written: " + std::to_string(present));
    checkEqual(setting("UserProfDir"), user, "UserProfDir");
    std::vector<uint8_t> filter = readFileBytes(user + "CustFltr.fil");
    // The size is tested first, so the comparison has its 16 bytes to read. memcmp is used because
    // the text holds zero bytes: 13 characters, a zero, "*" and a zero.
    check(filter.size() == 500 && std::memcmp(filter.data(), "All Files (*)\0*\0", 16) == 0,
          "CustFltr.fil is the 500-byte default");
}

// ------------------------------------------------------------------ signatures

std::string certificates(uint32_t seed, int count, bool breakSecond) {
    // The two times are the start of 2000 and the start of 2030 in GMT, which the windows are
    // later expected to show as the validity.
    SignatureKey subject = testKeyRecord(seed, 946684800, 1893456000);
    std::string list;
    for (int i = 0; i < count; ++i) {
        testcerts::CertificateRequest r;
        r.issuedBy = "Brantoval Test Notary";
        r.issuedTo = "Ann Example";
        r.statement =
            "This certifies the signature of Ann Example.\r\nCertificate <SERIALNUM> issued "
            "<ISSUEDATE>.";
        std::copy(subject.modulus, subject.modulus + 32, r.subjectModulus);
        r.subjectValidFrom = r.certValidFrom = subject.validFrom;
        r.subjectValidTo = r.certValidTo = subject.validTo;
        // Certificates count up from serial 700, and their issue dates lie one day apart, starting
        // at Sep 09, 2001 01:46:40 GMT. viewerChecks expects these values, so the two have to
        // change together.
        r.serialNumber = 700u + static_cast<uint32_t>(i);
        r.issueDate = 1000000000 + i * 86400;
        std::string block = testcerts::issueCertificate(r, testcerts::testKey(0));
        // Changes the character after the ten of "Issued to:" once the certificate has been
        // signed, so its signature no longer fits its text. The first certificate stays intact.
        if (breakSecond && i == 1) block[block.find("Issued to:") + 10] = 'B';
        list += block;
    }
    return list;
}

void selectEntry(HWND select, const std::string& id) {
    HWND list = GetDlgItem(select, IDC_SELECT_LIST);
    // The search starts from the top because of the -1. The control belongs to another process,
    // but Windows carries the string across for this message.
    int index = static_cast<int>(SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(id.c_str())));
    check(index >= 0, "entry listed: " + id);
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL does not notify the dialog, so the selection change is announced by hand. It is
    // posted, not sent, because the dialog may answer with a message box and a sent message would
    // not return until that box closed.
    PostMessageA(select, WM_COMMAND, MAKEWPARAM(IDC_SELECT_LIST, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    // Gives the dialog time to handle the posted message before its text is read.
    pause(300);
}

// Picks a signature with Use Another Signature; returns the signing window's new signature text.
std::string useSignature(HWND signing, const std::string& id, const std::string& shot = "") {
    press(signing, IDC_USE_ANOTHER);
    HWND select = waitDialog("Select Digital Signature");
    if (!select) return {};
    selectEntry(select, id);
    checkStarts(itemText(select, IDC_SELECT_TEXT),
                "ID = " + id + "\nValid From: ", "selection text");
    if (!shot.empty()) screenshot(select, shot);
    press(select, IDOK);
    waitGone(select);
    // Read after the dialog has gone, when the signing window shows the new choice. A dialog that
    // never appeared gives empty text instead.
    return itemText(signing, IDC_SIGNATURE_TEXT);
}

// Opens the certificate viewer and compares it with what certificates() issued for this signature.
// The paging part runs for a list of three; other counts stop after the first certificate.
void viewerChecks(HWND signing, const std::string& id, int count) {
    press(signing, IDC_VIEW_CERTS);
    std::string title = "Notary Certificate #1 for Signature: ID = " + id;
    HWND viewer = waitDialog(title);
    if (!viewer) return;
    std::string n = std::to_string(count);
    checkEqual(itemText(viewer, IDC_CERT_HEADING), "Notary Certificate #1", "viewer heading");
    check(!enabled(viewer, IDC_CERT_PREVIOUS), "Previous disabled at #1");
    check(enabled(viewer, IDC_CERT_NEXT) == (count > 1),
          "Next enabled only with more certificates");
    // The focus goes to Next while there is another certificate to show, and to Exit when there is
    // none.
    int focusId = count > 1 ? IDC_CERT_NEXT : IDC_CERT_EXIT;
    check(focusOf(viewer) == GetDlgItem(viewer, focusId),
          "focus on " + std::string(count > 1 ? "Next" : "Exit"));
    checkEqual(itemText(viewer, IDC_CERT_ISSUER), "Brantoval Test Notary", "issued by");
    checkEqual(itemText(viewer, IDC_CERT_SERIAL), "700", "serial");
    checkEqual(itemText(viewer, IDC_CERT_DATE), "Sep 09, 2001 01:46:40 GMT", "date");
    checkEqual(itemText(viewer, IDC_CERT_VALIDITY),
               "Jan 01, 2000 00:00:00 -- Jan 01, 2030 00:00:00 GMT", "validity");
    checkContains(itemText(viewer, IDC_CERT_STATEMENT),
                  "Certificate 700 issued Sep 09, 2001 01:46:40 GMT.", "statement tags expanded");
    screenshot(viewer, "viewer-1-of-" + n);
    if (count == 3) {
        // Two presses lead from #1 to #3, whose serial is 700 + 2. One press of Previous then has
        // to show #2.
        press(viewer, IDC_CERT_NEXT);
        press(viewer, IDC_CERT_NEXT);
        checkEqual(windowText(viewer), "Notary Certificate #3 for Signature: ID = " + id,
                   "viewer title at #3");
        check(!enabled(viewer, IDC_CERT_NEXT) && enabled(viewer, IDC_CERT_PREVIOUS),
              "paging buttons at #3");
        check(focusOf(viewer) == GetDlgItem(viewer, IDC_CERT_EXIT), "focus on Exit at #3");
        checkEqual(itemText(viewer, IDC_CERT_SERIAL), "702", "serial at #3");
        screenshot(viewer, "viewer-3-of-3");
        press(viewer, IDC_CERT_PREVIOUS);
        checkEqual(itemText(viewer, IDC_CERT_HEADING), "Notary Certificate #2",
                   "Previous returns to #2");
    }
    press(viewer, IDC_CERT_EXIT);
    waitGone(viewer);
}

// Prepares four good keys and a damaged one, then moves from one to the next in the signing
// window. They differ in their certificate lists: none, three valid, two with the second changed,
// and one. The last key chosen and the last serial number entered have to be in the settings once
// the program has ended.
void signatures(const std::string& exe) {
    clearSignerSettings();
    std::string base = exe.substr(0, exe.rfind('\\') + 1);
    std::string user = base + "user\\";
    std::string sig = user + "sig\\";
    // CreateDirectoryA makes one level at a time, so the user folder comes first. The results are
    // ignored because folders left from an earlier run will do.
    CreateDirectoryA(user.c_str(), nullptr);
    CreateDirectoryA(sig.c_str(), nullptr);
    std::string plain = writeTestKey(sig, 21);
    std::string three = writeTestKey(sig, 22);
    std::string broken = writeTestKey(sig, 23);
    std::string one = writeTestKey(sig, 24);
    writeFileText(sig + three + ".cel", certificates(22, 3, false));
    writeFileText(sig + broken + ".cel", certificates(23, 2, true));
    writeFileText(sig + one + ".cel", certificates(24, 1, false));
    // Ten digits are no key file, but the name still appears in the selection list, where choosing
    // it brings up the corruption question.
    writeFileText(sig + "DAMAGED.key", "0123456789");
    {
        // The inner block ends this key's lifetime before the program starts and reads the values.
        platform::SettingsKey key = settingsKey();
        key.writeText("UserProfDir", user);
        key.writeText("SigFolder", sig);
        key.writeText("DefZIPKeyFile", "C:\\elsewhere\\" + three + ".key");  // re-based on opening
        key.writeText("DefYourname", "Ann Example");
        key.writeText("DefPhone", "555 0100");
        key.writeText("DefFax", "555 0101");
        // An address made of blanks counts as missing: the information text expected further down
        // holds just the phone and fax numbers.
        key.writeText("DefAddress", "   ");
        key.writeNumber("SerialNumber", 41);
    }
    if (!startProgram(exe)) return;
    HWND steps = waitDialog(kStepsTitle);
    if (!steps) return;
    checkEqual(itemText(steps, IDC_STEP3), "Create\nSigned\n Files", "Step 3 label");
    check(enabled(steps, IDC_SUBMIT) && enabled(steps, IDC_ADDNOTARY),
          "Step 2 and notarization enabled");
    check(isDefault(steps, IDC_STEP3), "Step 3 is the default");
    checkStarts(itemText(steps, IDC_INSTRUCTIONS), "Now you have a digital signature",
                "instructions");
    screenshot(steps, "steps-with-signature");

    press(steps, IDC_STEP3);
    HWND signing = waitDialog(kSigningTitle);
    if (!signing) return;
    std::string text = itemText(signing, IDC_SIGNATURE_TEXT);
    checkEqual(text,
               "ID = " + three + "\nValid: Jan 01, 2000 00:00:00 - Jan 01, 2030 00:00:00 GMT\n" +
                   "The signature is notarized by 3 digital certificates.\nClick \"View Notary "
                   "Certificate\" button for details.",
               "notarized signature text");
    check(enabled(signing, IDC_VIEW_CERTS) && !enabled(signing, IDC_UNNOTARIZED),
          "viewer enabled, unnotarized disabled");
    check(enabled(signing, IDC_SIGNED_ZIP) && isDefault(signing, IDC_SIGNED_ZIP),
          "signed ZIP is the default");
    checkEqual(itemText(signing, IDC_SERIAL_TEXT), "41", "serial number");
    screenshot(signing, "signing-notarized-3");
    viewerChecks(signing, three, 3);

    // The selection dialog: preselected by the current path; a damaged entry is reported and kept.
    press(signing, IDC_USE_ANOTHER);
    if (HWND select = waitDialog("Select Digital Signature")) {
        checkEqual(itemText(select, IDC_SELECT_LIST), three, "preselected by the current path");
        screenshot(select, "select-signature");
        HWND list = GetDlgItem(select, IDC_SELECT_LIST);
        // The steps are spelled out here because useSignature expects a text that begins with "ID
        // =", and this entry shows an error instead.
        int index = static_cast<int>(SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>("DAMAGED")));
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        // Posting is essential here: the dialog opens its question while it handles this message,
        // and a sent one would keep the driver from reaching answerBox.
        PostMessageA(select, WM_COMMAND, MAKEWPARAM(IDC_SELECT_LIST, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
        // No is both the button pressed and the expected default, so pressing Enter by habit would
        // not remove a key.
        answerBox(
            "Signature Data Corrupted",
            "Data is corrupted for signature:\nDAMAGED\nDo you want to remove this signature?",
            IDNO, "signature-corrupted", IDNO);
        checkEqual(itemText(select, IDC_SELECT_TEXT),
                   "DAMAGED\nThe signature file is corrupted.\nDo not use this signature.\n",
                   "damaged entry text");
        press(select, IDOK);  // keeps the last valid choice
        waitGone(select);
    }
    checkStarts(itemText(signing, IDC_SIGNATURE_TEXT), "ID = " + three,
                "OK after a damaged entry keeps the signature");
    // The key file has to be on disk still, since the question was answered with No.
    check(GetFileAttributesA((sig + "DAMAGED.key").c_str()) != INVALID_FILE_ATTRIBUTES,
          "nothing removed without Yes");

    // One certificate that does not verify spoils the whole list: the first is intact, yet the
    // viewer is disabled and the signature can be used only without notarization.
    text = useSignature(signing, broken);
    checkContains(
        text,
        "Error reading notary certificate. The signature can only be used as \"Not Notarized\".\n",
        "second certificate does not verify");
    check(!enabled(signing, IDC_VIEW_CERTS) && enabled(signing, IDC_UNNOTARIZED) &&
              enabled(signing, IDC_SIGNED_ZIP),
          "broken list: usable, not notarized");
    screenshot(signing, "signing-broken-list");

    text = useSignature(signing, one);
    checkContains(text, "notarized by 1 digital certificates.", "one certificate");
    viewerChecks(signing, one, 1);

    // The plain signature is chosen last on purpose, because the settings checked at the end have
    // to name it.
    text = useSignature(signing, plain, "select-plain");
    checkContains(text,
                  "Signature is NOT notarized. You may click \"Unnotarized Information\" button",
                  "unnotarized text");
    check(!enabled(signing, IDC_VIEW_CERTS) && enabled(signing, IDC_UNNOTARIZED),
          "unnotarized controls");
    screenshot(signing, "signing-unnotarized");

    press(signing, IDC_UNNOTARIZED);
    if (HWND info = waitDialog("Information to be attached to your signature.")) {
        checkEqual(itemText(info, IDC_UNNOTA_NAME), "Ann Example", "unnotarized name");
        // Phone and fax come from the stored settings and are joined on one line that ends with a
        // line end; the blank address leaves no trace.
        checkEqual(itemText(info, IDC_UNNOTA_INFO), "Phone: 555 0100  Fax: 555 0101\r\n",
                   "unnotarized information");
        screenshot(info, "unnotarized-information");
        press(info, IDOK);
        waitGone(info);
    }

    press(signing, IDC_SET_SERIAL);
    if (HWND serial = waitDialog("Enter New Seiral Number")) {
        checkEqual(itemText(serial, IDC_SERIAL_EDIT), "41", "serial box");
        screenshot(serial, "serial-number");
        // Tries the values around the allowed range of 1 to 2147483647, the largest 32-bit signed
        // number: 0 is just below and 2147483648 just above. A blank box has its own message. The
        // dialog stays open after each refusal, so the next value goes into the same box.
        setItemText(serial, IDC_SERIAL_EDIT, "0");
        press(serial, IDOK);
        answerBox("vanemark", "Please enter an integer between 1 and 2147483647.", IDOK,
                  "serial-out-of-range");
        setItemText(serial, IDC_SERIAL_EDIT, "2147483648");
        press(serial, IDOK);
        answerBox("vanemark", "Please enter an integer between 1 and 2147483647.", IDOK,
                  "serial-too-large");
        setItemText(serial, IDC_SERIAL_EDIT, "");
        press(serial, IDOK);
        answerBox("vanemark", "Please enter an integer.", IDOK, "serial-blank");
        setItemText(serial, IDC_SERIAL_EDIT, "2147483647");
        press(serial, IDOK);
        check(waitGone(serial), "serial dialog closes on a valid number");
    }
    checkEqual(itemText(signing, IDC_SERIAL_TEXT), "2147483647", "new serial shown");

    press(signing, IDC_CHANGE);
    if (HWND picker = waitDialog("Select Default Folder for Files to be Compressed")) {
        screenshot(picker, "default-folder-picker");
        press(picker, IDCANCEL);
        waitGone(picker);
    }
    // OK in the picker gives the folder it shows, whatever stands in its disabled name box.
    setItemText(signing, IDC_FILES, "a.txt");
    press(signing, IDC_CHANGE);
    if (HWND picker = waitDialog("Select Default Folder for Files to be Compressed")) {
        press(picker, IDOK);
        check(waitGone(picker), "picker closes with OK");
    }
    std::string picked = itemText(signing, IDC_FOLDER_TEXT);
    // Compared without regard to case, since Windows treats paths that differ in case alone as the
    // same folder.
    check(_stricmp(picked.c_str(), "C:\\QVNtest\\") == 0,
          "picked default folder: [" + picked + "]");
    // The name typed before belonged to the old folder, so choosing a folder has to clear it.
    checkEqual(itemText(signing, IDC_FILES), "", "files box emptied by Change");

    // Imitates choosing the item from the system menu. It is posted so that the driver can go on
    // and close the window that the command opens.
    PostMessageA(signing, WM_SYSCOMMAND, kAboutCommand, 0);
    if (HWND about = waitDialog("About vanemark")) {
        press(about, IDOK);
        waitGone(about);
    }

    press(signing, IDC_SIGNING_EXIT);
    waitGone(signing);
    steps = waitDialog(kStepsTitle);
    if (!steps) return;
    press(steps, IDC_STEPS_EXIT);
    if (!waitProgramEnd()) return;
    // The setting names the last signature chosen, now under the real signature folder and not the
    // other path it was seeded with.
    checkEqual(setting("DefZIPKeyFile"), sig + plain + ".key", "current signature saved");
    int32_t serial = 0;
    settingsKey().readNumber("SerialNumber", serial);
    check(serial == 2147483647, "serial number saved");
    checkEqual(setting("UnnotaXinfo"), "Phone: 555 0100  Fax: 555 0101\r\n",
               "signer information saved");
}

// ------------------------------------------------------------------ fallbacks

// Folders on a drive that does not exist: the user and test folders fall back silently, the
// signature folder is asked about, and giving up on it ends the program with the settings saved.
void fallbacks(const std::string& exe) {
    clearSignerSettings();
    {
        platform::SettingsKey key = settingsKey();
        // The scenario relies on there being no drive Q: on the machine, so that none of the three
        // folders can be made.
        key.writeText("UserProfDir", "Q:\\nowhere\\");
        key.writeText("TestDir", "Q:\\test\\");
        key.writeText("SigFolder", "Q:\\sig\\");
    }
    if (!startProgram(exe)) return;
    std::string question =
        "Error creating or accessing the signature folder:\nQ:\\sig\\\nDo you want to change to a "
        "different folder?\n\n"
        "Note: If your signature folder is on a floppy disk or other removable medium, please make "
        "sure it is "
        "inserted into the correct drive and then click the \"No\" button to retry. If you want to "
        "change to "
        "another signature folder, click the \"Yes\" button. You may click the \"Cancel\" button "
        "to abort.";
    // No means try again, and as the drive is still missing the same question has to come back.
    // Cancel then gives up.
    answerBox("Cannot Find or Create Signature Folder", question, IDNO, "signature-folder-missing");
    answerBox("Cannot Find or Create Signature Folder", question, IDCANCEL,
              "signature-folder-missing-again");
    // No Exit button is pressed here; the program has to end by itself after Cancel.
    if (!waitProgramEnd()) return;
    // The user's application-data folder takes the place of a user folder that cannot be made.
    char appData[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    const std::string userFolder = std::string(appData) + "\\Brantoval\\QVN File Signer\\";
    checkEqual(setting("UserProfDir"), userFolder,
               "user folder falls back to the application-data folder");
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string tempFolder = temp;
    // The expected value ends with a backslash, which is added when the system's path lacks one.
    if (tempFolder.back() != '\\') tempFolder += '\\';
    checkEqual(setting("TestDir"), tempFolder, "test folder falls back to the temporary folder");
    // Unlike the other two folders, this one is not replaced: the path the user had stored is
    // saved unchanged.
    checkEqual(setting("SigFolder"), "Q:\\sig\\", "signature folder kept");
    check(GetFileAttributesA((userFolder + "CustFltr.fil").c_str()) != INVALID_FILE_ATTRIBUTES,
          "filter file in that folder");
}

// ------------------------------------------------------------------ sign other files

// Types a name into an Explorer-style file dialog and presses its OK button.
void chooseFile(HWND dialog, const std::string& path) {
    HWND name = findChild(dialog, 1148);  // the name combo box
    if (!name) name = findChild(dialog, 1152);
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    // Pressing the button is left to the caller's next step to judge, since the program may close
    // the dialog or put a question in front of it.
    press(dialog, IDOK);
}

void enterPassPhrase(const std::string& text) {
    HWND d = waitDialog("Please Enter Pass Phrase");
    if (!d) return;
    setItemText(d, IDC_PASS_EDIT, text);
    press(d, IDOK);
    waitGone(d);
}

// The text-mode box of the save dialog's panel.
bool textModeChecked(HWND save) {
    HWND box = findChild(save, 1200);
    // A box that is not found reads as not checked.
    return box && SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Runs Sign Other Files up to the save dialog and returns it.
HWND openSaveDialog(HWND signing, const std::string& input) {
    // No pass phrase is answered here. The program asks for it at the first signing of a session,
    // so this helper is for the files after that one.
    press(signing, IDC_SIGN_OTHER);
    HWND open = waitDialog("Open File to be Signed");
    if (!open) return nullptr;
    chooseFile(open, input);
    waitGone(open);
    return waitDialog("Save Signed File As...");
}

// Stores a test key the way the program expects it: protected by a key derived from the pass
// phrase, and named after the ID computed from the modulus and the validity times. The ID is
// returned so that callers can name the file in the settings.
std::string writeKeyFile(const std::string& folder, int n, const std::string& passPhrase) {
    const SignatureKey& key = testcerts::testKey(n);
    int32_t validity[2] = {key.validFrom, key.validTo};
    char id[kSignatureIdLength + 1];
    signatureIdOf(key.modulus, validity, id);
    uint8_t des[8];
    passPhraseKey(passPhrase.c_str(), des, nullptr);
    if (FILE* f = std::fopen((folder + id + ".key").c_str(), "wb")) {
        writePrivateKeyFile(key, des, f);
        std::fclose(f);
    }
    return id;
}

// Sets up what a signing scenario needs before the program starts: cleared settings, the folders,
// a key locked with "secret", and serial number 7. It has to run before openSigningWindow, as the
// program takes its settings from there.
SigningFolders prepareSigning(const std::string& exe, int n) {
    clearSignerSettings();
    SigningFolders f;
    f.base = exe.substr(0, exe.rfind('\\') + 1);
    f.user = f.base + "user\\";
    f.sig = f.user + "sig\\";
    f.in = f.base + "in\\";
    f.out = f.base + "out\\";
    // The user folder stands before sig in this list because sig lies inside it.
    for (const std::string& folder : {f.user, f.sig, f.in, f.out})
        CreateDirectoryA(folder.c_str(), nullptr);
    f.id = writeKeyFile(f.sig, n, "secret");
    platform::SettingsKey k = settingsKey();
    k.writeText("UserProfDir", f.user);
    k.writeText("SigFolder", f.sig);
    k.writeText("DefZIPKeyFile", f.sig + f.id + ".key");
    k.writeText("DefYourname", "Ann Example");
    k.writeNumber("SerialNumber", 7);
    return f;
}

// Starts the program and goes through Step 3 to the signing window. A null result means that one
// of these steps failed, and the scenario should stop.
HWND openSigningWindow(const std::string& exe) {
    if (!startProgram(exe)) return nullptr;
    HWND steps = waitDialog(kStepsTitle);
    if (!steps) return nullptr;
    press(steps, IDC_STEP3);
    return waitDialog(kSigningTitle);
}

// Gives empty text when the trailer parses and its signature fits the file, otherwise the first
// problem found. Parsing comes first because the check relies on the fields it fills in t.
std::string verified(const std::string& path, testtrailer::ReadTrailer& t) {
    std::vector<uint8_t> bytes = readFileBytes(path);
    std::string file(bytes.begin(), bytes.end());
    std::string problem = testtrailer::parseTrailer(file, t);
    return problem.empty() ? testtrailer::checkTrailer(file, t) : problem;
}

// Compares the last write times and the attributes; creation and access times are not looked at.
// The archive bit is masked out because Windows sets it on files that are written. A file that
// cannot be queried counts as different.
bool sameTimes(const std::string& a, const std::string& b) {
    WIN32_FILE_ATTRIBUTE_DATA x, y;
    if (!GetFileAttributesExA(a.c_str(), GetFileExInfoStandard, &x) ||
        !GetFileAttributesExA(b.c_str(), GetFileExInfoStandard, &y))
        return false;
    return CompareFileTime(&x.ftLastWriteTime, &y.ftLastWriteTime) == 0 &&
           (x.dwFileAttributes & ~FILE_ATTRIBUTE_ARCHIVE) ==
               (y.dwFileAttributes & ~FILE_ATTRIBUTE_ARCHIVE);
}

// Help without vanemark.hlp and without a program for web pages (as in this prefix): the help
// window with the topic's section of the guide; Close closes it.
void helpWindow(const std::string& section, const std::string& textStart, const std::string& shot) {
    HWND help = waitDialog("Quorvane File Signer Help");
    if (!help) return;
    checkEqual(itemText(help, IDC_HELP_TITLE), section, "help window title");
    checkStarts(itemText(help, IDC_HELP_TEXT), textStart, "help window text");
    check(isDefault(help, IDCANCEL) && windowText(GetDlgItem(help, IDCANCEL)) == "Close",
          "Close is the default button");
    screenshot(help, shot);
    press(help, IDCANCEL);
    check(waitGone(help), "Close closes the help window");
}

void signOther(const std::string& exe) {
    // The names are bound by position, so they have to follow the order of the members in
    // SigningFolders.
    const auto [base, user, sig, in, out, id] = prepareSigning(exe, 3);
    writeFileText(in + "readme.txt", "Read me first.\r\nThen sign me.\r\n");
    // The literal has 12 bytes, and the length of 13 takes in its closing zero, so the file ends
    // with 0xFF and 0x00.
    writeFileText(in + "data.bin", std::string("\x01\x02\x03 binary \xff", 13));
    // The attribute has to reach the signed copy. It also makes the second round below overwrite
    // an output that is read-only.
    SetFileAttributesA((in + "data.bin").c_str(), FILE_ATTRIBUTE_READONLY);
    settingsKey().writeText("DefSignDir", in);
    settingsKey().writeText("DefSignOutDir", out);
    HWND signing = openSigningWindow(exe);
    if (!signing) return;

    // readme.txt: the box starts checked; signed in text mode.
    press(signing, IDC_SIGN_OTHER);
    // The key is unlocked before the file is chosen, so this dialog comes ahead of the open
    // dialog.
    enterPassPhrase("secret");
    HWND open = waitDialog("Open File to be Signed");
    if (!open) return;
    screenshot(open, "open-file-to-be-signed");
    chooseFile(open, in + "readme.txt");
    waitGone(open);
    HWND save = waitDialog("Save Signed File As...");
    if (!save) return;
    check(textModeChecked(save), "text-mode box starts checked for .txt");
    HWND saveHelp = findChild(save, 1201);
    check(saveHelp != nullptr, "Help button on the panel");
    screenshot(save, "save-signed-file-as");
    if (saveHelp) {
        // The click is reported to the button's parent, the panel, as the button itself would do.
        // It is posted so that the driver is free to deal with the help window.
        PostMessageA(GetParent(saveHelp), WM_COMMAND, MAKEWPARAM(1201, BN_CLICKED),
                     reinterpret_cast<LPARAM>(saveHelp));
        helpWindow("Signing other files", "\"Sign Other Files\" asks for the file to sign",
                   "help-sign-other-files");
    }
    chooseFile(save, out + "readme");  // the first filter gives the extension
    waitGone(save);
    // The signing starts when the dialog has closed, so the results are read after a short wait.
    pause(1000);
    checkEqual(itemText(signing, IDC_STATUS), "File is successfully signed.", "status");
    checkEqual(itemText(signing, IDC_SERIAL_TEXT), "8", "serial raised");
    checkContains(itemText(signing, IDC_MESSAGES),
                  "is successfully signed and output to:\r\n" + out +
                      "readme.txt\r\nSerial "
                      "Number: 7    Time Stamp: ",
                  "log after success");
    screenshot(signing, "signing-log-after-success");
    testtrailer::ReadTrailer t;
    checkEqual(verified(out + "readme.txt", t), "", "readme.txt verifies");
    // The file carries the number from before the signing, 7, while the window already shows the
    // next one, 8.
    check(t.sigBlock == 'T' && t.serialNumber == 7, "text mode, serial 7");
    check(sameTimes(in + "readme.txt", out + "readme.txt"), "times and attributes of the input");

    // A read-only binary file, then signed again onto the same output after Yes.
    for (int round = 0; round < 2; ++round) {
        // The first round creates the output with serial 8. The second finds it there, has to ask,
        // and replaces it with serial 9, which is the number checked after the loop.
        save = openSaveDialog(signing, in + "data.bin");
        if (!save) return;
        check(!textModeChecked(save), "text-mode box starts unchecked for .bin");
        chooseFile(save, out + "data.bin");
        if (round == 1) {
            answerBox("Save Signed File As...",
                      out + "data.bin\nFile already exists. Do you want to overwrite it?", IDYES,
                      "overwrite-question");
        }
        waitGone(save);
        pause(1000);
    }
    checkEqual(verified(out + "data.bin", t), "", "data.bin verifies");
    check(t.sigBlock == 'B' && t.serialNumber == 9, "binary mode, serial 9");
    check(sameTimes(in + "data.bin", out + "data.bin"), "read-only and times carried over");
    // Serials 7, 8 and 9 are used up: readme.txt once and data.bin twice.
    checkEqual(itemText(signing, IDC_SERIAL_TEXT), "10", "serial after three signings");

    // The input itself as output: No shows the dialog again, Yes signs in place.
    save = openSaveDialog(signing, in + "readme.txt");
    if (!save) return;
    // The name differs from the input in case alone, and the program still has to see that it is
    // the same file.
    chooseFile(save, in + "README.TXT");
    std::string both = in +
                       "README.TXT\nis specified as both the input file and the output "
                       "file.\nDo you want to overwrite the original input file?";
    answerBox("Save Signed File As...", both, IDNO, "input-as-output-question");
    // After No the dialog has to come back, which gives a new window to look for.
    save = waitDialog("Save Signed File As...");
    if (!save) return;
    chooseFile(save, in + "README.TXT");
    answerBox("Save Signed File As...", both, IDYES, "input-as-output-again");
    waitGone(save);
    pause(1000);
    checkEqual(verified(in + "readme.txt", t), "", "signed in place");

    // An abort during the digest of a large file leaves the output and the serial number.
    {
        HANDLE h = CreateFileA((in + "large.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               0, nullptr);
        std::vector<char> chunk(1 << 20, 'L');
        DWORD written = 0;
        // Writes 384 pieces of 1 MiB, large enough for the digest to be still running when the
        // click arrives.
        for (int i = 0; i < 384; ++i) WriteFile(h, chunk.data(), 1 << 20, &written, nullptr);
        CloseHandle(h);
    }
    // An earlier output with known content, which shows at the end whether the aborted signing
    // touched it.
    writeFileText(out + "large.bin", "old output");
    save = openSaveDialog(signing, in + "large.bin");
    if (!save) return;
    chooseFile(save, out + "large.bin");
    answerBox("Save Signed File As...",
              out + "large.bin\nFile already exists. Do you want to overwrite it?", IDYES,
              "overwrite-large");
    // The progress bar appears when the digest starts; one click then asks the question.
    bool digesting = false;
    // Looks every 20 ms, 600 times at most, so it waits about 12 seconds for the progress bar.
    for (int i = 0; i < 600 && !digesting; ++i) {
        digesting = GetDlgItem(signing, IDC_STATUS_PROGRESS) != nullptr;
        if (!digesting) Sleep(20);
    }
    check(digesting, "progress bar in the status line");
    screenshot(signing, "signing-progress");
    PostMessageA(signing, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    // Waiting here first keeps answerBox from running when no question came up. When it did,
    // answerBox finds the same box again.
    if (check(waitDialog("Abort Operation?") != nullptr, "abort question during the digest")) {
        answerBox("Abort Operation?",
                  "I am still busy checking file data integrity... Do you want to abort the "
                  "process?",
                  IDYES, "abort-question");
    }
    // The abort takes effect some time after Yes, so the status is polled up to 100 times with a
    // pause of 100 between.
    for (int i = 0; i < 100 && itemText(signing, IDC_STATUS) != "Operation Aborted!"; ++i)
        pause(100);
    checkEqual(itemText(signing, IDC_STATUS), "Operation Aborted!", "status after abort");
    std::string log = itemText(signing, IDC_MESSAGES);
    // The expected ending is 22 characters: 18 for the words and two for each line end. A shorter
    // log is compared whole, because the unsigned subtraction would wrap around.
    checkEqual(log.substr(log.size() > 22 ? log.size() - 22 : 0), "\r\nOperation Aborted!\r\n",
               "log after abort");
    screenshot(signing, "signing-log-after-abort");
    // Four signings have used 7 to 10, the last of them in place. The aborted one must not use up
    // 11.
    checkEqual(itemText(signing, IDC_SERIAL_TEXT), "11", "serial unchanged by the abort");
    std::vector<uint8_t> old = readFileBytes(out + "large.bin");
    checkEqual(std::string(old.begin(), old.end()), "old output", "output untouched");

    press(signing, IDC_SIGNING_HELP);
    helpWindow("The signing window: creating signed files",
               "The box under \"Use the following signature to sign files:\"",
               "help-signing-window");
    press(signing, IDC_SIGNING_EXIT);
    waitGone(signing);
    HWND steps = waitDialog(kStepsTitle);
    if (!steps) return;
    press(steps, IDC_STEPS_HELP);
    helpWindow("Quorvane File Signer - User's Guide", "The Quorvane File Signer lets you prove",
               "help-contents");
    press(steps, IDC_STEPS_EXIT);
    if (!waitProgramEnd()) return;
    checkEqual(setting("TextModeExts"), ".txt;.htm;.html;", "text-mode list kept");
    // Takes the read-only mark off again. Otherwise the next run could not write data.bin anew,
    // and writeFileText would skip it without a word.
    SetFileAttributesA((in + "data.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA((out + "data.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace gui

using namespace gui;

// Runs the one scenario named on the command line and returns what endResults gives. Wrong usage,
// or results that cannot be started, end with 2 before the program is launched. An unknown name is
// recorded as a failed check, so it shows up in the results like other failures.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: gui_driver SCENARIO VANEMARK_EXE SCREENSHOT_FOLDER RESULT_FILE\n");
        return 2;
    }
    std::string scenario = argv[1];
    if (!startResults(argv[3], argv[4])) return 2;
    if (scenario == "first-start")
        firstStart(argv[2]);
    else if (scenario == "signatures")
        signatures(argv[2]);
    else if (scenario == "fallbacks")
        fallbacks(argv[2]);
    else if (scenario == "notarization")
        notarization(argv[2]);
    else if (scenario == "id-server")
        idServer(argv[2]);
    else if (scenario == "zip")
        zipArchives(argv[2]);
    else if (scenario == "sign-other")
        signOther(argv[2]);
    else if (scenario == "self-extractor")
        selfExtractor(argv[2]);
    else if (scenario == "generation")
        generation(argv[2]);
    else if (scenario == "verifier")
        verifier(argv[2]);
    else
        check(false, "known scenario " + scenario);
    // Scenarios return early when a window does not appear, which can leave the program running.
    // The zero timeout just asks whether it has ended; if not, it is stopped here, because later
    // runs find windows by title and could pick up the old ones. The handle is null when no
    // program was started.
    if (g_process.hProcess && WaitForSingleObject(g_process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(g_process.hProcess, 1);
    }
    return endResults();
}
