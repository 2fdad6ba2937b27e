// ZIP archives under Wine: an ordinary and a signed archive through zipdll2.dll beside vanemark,
// the add-files dialog with its wild-card field and Add All, and an abort while compressing.
#include <cstdio>
#include <string>

#include "crypto/pass_phrase.h"
#include "keystore/signature_id.h"
#include "signer/win32/resource.h"
#include "tests/certs/test_keys.h"
#include "tests/signer/fixtures.h"
#include "tests/trailer/trailer_reader.h"
#include "tests/ui/gui_driver.h"

namespace gui {

namespace {

// Replaces an edit control's text as typing does (a multi-line edit reports no change for
// WM_SETTEXT).
void typeText(HWND dialog, int id, const std::string& text) {
    // Selecting 0 to -1 marks the whole text, so the replacement overwrites it instead of
    // inserting at the caret; an empty string therefore clears the field.
    HWND edit = GetDlgItem(dialog, id);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

// The steps share one signing window and build on each other: the signed archive reuses the files
// typed for the ordinary one. A window that fails to appear ends the function early, because the
// later steps need it.
void zipArchives(const std::string& exe) {
    const auto [base, user, sig, in, out, id] = prepareSigning(exe, 3);
    for (const std::string& f : {in + "sub\\", in + "many\\"}) CreateDirectoryA(f.c_str(), nullptr);
    // 5000 equal bytes shrink to a few, which the log rounds to "deflated 100%"; the short texts
    // gain nothing and are logged as stored.
    writeFileText(in + "a.txt", std::string(5000, 'a'));
    writeFileText(in + "b c.txt", "a name with a blank");
    writeFileText(in + "sub\\d.txt", "below");
    // Enough data that does not shrink for the abort to land while the files are compressed.
    std::string noise(256 << 10, '\0');
    // The fixed seed gives the same bytes in each run, and the state runs on from file to file so
    // their contents differ. The unsigned product wraps at 32 bits; the top byte is taken because
    // the low bits of such a generator repeat quickly. In all this makes 1000 files of 256 KiB,
    // 250 MiB.
    uint32_t state = 15;
    for (int i = 0; i < 1000; ++i) {
        for (char& c : noise) {
            state = state * 1664525u + 1013904223u;
            c = static_cast<char>(state >> 24);
        }
        writeFileText(in + "many\\m" + std::to_string(i) + ".bin", noise);
    }
    {
        // The settings are written, and k's scope ended, before the signing window is opened.
        platform::SettingsKey k = settingsKey();
        k.writeText("DefZIPCurDir", in);
        k.writeText("DefZIPDir", out);
        k.writeText("DefSZIPDir", out);
        k.writeNumber("RecurseSubdir", 1);
    }
    HWND signing = openSigningWindow(exe);
    if (!signing) return;

    // The quotes keep the name with a blank in one piece. Only the folder sub is named, so its
    // file has to come in through RecurseSubdir: a.txt, b c.txt, sub/ and sub/d.txt make the 4
    // entries in the log.
    typeText(signing, IDC_FILES, "a.txt \"b c.txt\" sub");
    press(signing, IDC_ORDINARY_ZIP);
    HWND save = waitDialog("Save ZIP Archive As..");
    if (!save) return;
    screenshot(save, "save-zip-archive-as");
    chooseFile(save, out + "plain.zip");
    waitGone(save);
    // Running out of rounds is not reported here; the status check after the loop then fails.
    for (int i = 0; i < 100 && itemText(signing, IDC_STATUS).empty(); ++i) pause(100);
    checkEqual(itemText(signing, IDC_STATUS), "ZIP file successfully created.", "status");
    checkContains(itemText(signing, IDC_MESSAGES),
                  "Start compressing files..\r\n  adding: a.txt (deflated 100%)\r\n"
                  "  adding: b c.txt (stored 0%)\r\n  adding: sub/ (stored 0%)\r\n"
                  "  adding: sub/d.txt (stored 0%)\r\nFinished creating: " +
                      out + "plain.zip.\r\nTotal 4 files added.\r\n",
                  "log of the ordinary archive");
    screenshot(signing, "signing-log-after-zip");
    check(GetFileAttributesA((out + "plain.zip").c_str()) != INVALID_FILE_ATTRIBUTES,
          "plain.zip exists");

    press(signing, IDC_SIGNED_ZIP);
    enterPassPhrase("secret");
    save = waitDialog("Save Signed ZIP Archive As..");
    if (!save) return;
    chooseFile(save, out + "signed.zip");
    waitGone(save);
    // The status still holds the ordinary archive's message, so waiting for any text would end at
    // once. The serial number going from 7 to 8 marks the end of this run instead.
    for (int i = 0; i < 100 && itemText(signing, IDC_SERIAL_TEXT) != "8"; ++i) pause(100);
    checkEqual(itemText(signing, IDC_STATUS), "Signed ZIP archive is successfully created.",
               "status");
    checkEqual(itemText(signing, IDC_SERIAL_TEXT), "8", "serial raised");
    checkContains(itemText(signing, IDC_MESSAGES),
                  "Files compressed: 4\r\nStart signing archive...\r\nSigned ZIP archive: " + out +
                      "signed.zip is successfully created.\r\n"
                      "Serial Number: 7    Time Stamp: ",
                  "log of the signed archive");
    screenshot(signing, "signing-log-after-signed-zip");
    testtrailer::ReadTrailer t;
    checkEqual(verified(out + "signed.zip", t), "", "signed.zip verifies");
    // The window already shows the next number, 8, while the archive carries the 7 it was signed
    // with.
    check(t.serialNumber == 7, "serial 7 in the trailer");

    // Browse and Add: the wild-card field and Add All.
    typeText(signing, IDC_FILES, "");
    press(signing, IDC_BROWSE_ADD);
    HWND add = waitDialog("Add Files to be Compressed");
    if (!add) return;
    pause(600);  // the wild-card field follows the dialog on a timer
    HWND field = findChild(add, 1203);
    HWND addAll = findChild(add, 1204);
    check(field != nullptr && addAll != nullptr, "wild-card field and Add All button");
    // The first filter of the default list is "*"; the default folder is left off.
    if (field) checkEqual(windowText(field), "*", "wild-card field in the default folder");
    if (addAll) checkEqual(windowText(addAll), "Add All (wiith wild cards)", "Add All label");
    checkEqual(windowText(GetDlgItem(add, IDOK)), "Add", "confirming button");
    screenshot(add, "add-files-to-be-compressed");
    if (addAll) {
        // WM_COMMAND goes to the button's own parent, which need not be the dialog itself. It is
        // posted so that the test does not block while the click is handled.
        PostMessageA(GetParent(addAll), WM_COMMAND, MAKEWPARAM(1204, BN_CLICKED),
                     reinterpret_cast<LPARAM>(addAll));
    }
    waitGone(add);
    pause(300);
    // The field was emptied before browsing, so what is left is just the separating blank and the
    // pattern.
    checkEqual(itemText(signing, IDC_FILES), " *", "Add All appends the pattern");

    // An abort while compressing leaves nothing at the destination.
    typeText(signing, IDC_FILES, "many");
    press(signing, IDC_ORDINARY_ZIP);
    save = waitDialog("Save ZIP Archive As..");
    if (!save) return;
    chooseFile(save, out + "aborted.zip");
    waitGone(save);
    bool adding = false;
    for (int i = 0; i < 500 && !adding; ++i) {
        // The folder's own entry ends at "many/", so matching "many/m" waits for a file inside it.
        // The short sleep leaves as much of the compression as possible for the abort.
        adding = itemText(signing, IDC_MESSAGES).find("many/m") != std::string::npos;
        if (!adding) Sleep(10);
    }
    check(adding, "compression under way");
    // The click is aimed at the signing window itself, not at one of its controls, and is expected
    // to bring up the abort question.
    PostMessageA(signing, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    if (check(waitDialog("Abort Operation?") != nullptr, "abort question while zipping")) {
        answerBox("Abort Operation?",
                  "I am still busy Zipping up the files... Do you want to abort the process?",
                  IDYES, "abort-zip-question");
    }
    // The abort need not take effect the moment the question is answered, so the status is polled
    // before the log and the destination are looked at.
    for (int i = 0; i < 100 && itemText(signing, IDC_STATUS) != "Operation Aborted!"; ++i)
        pause(100);
    checkEqual(itemText(signing, IDC_STATUS), "Operation Aborted!", "status after abort");
    checkContains(itemText(signing, IDC_MESSAGES), "\r\nOperation Aborted!\r\n", "log after abort");
    check(GetFileAttributesA((out + "aborted.zip").c_str()) == INVALID_FILE_ATTRIBUTES,
          "nothing at the destination");
    screenshot(signing, "signing-log-after-zip-abort");

    // Leaving the signing window brings back the steps window, whose exit button ends the program.
    press(signing, IDC_SIGNING_EXIT);
    waitGone(signing);
    HWND steps = waitDialog(kStepsTitle);
    if (!steps) return;
    press(steps, IDC_STEPS_EXIT);
    waitProgramEnd();
}

}  // namespace gui
