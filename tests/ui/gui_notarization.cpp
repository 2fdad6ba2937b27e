// Add Notarization under Wine: certificates issued by testkit cert-issue (prepare_notarization.sh)
// are previewed and added, a second notary appended, the same notary's newer certificate refused
// and then accepted, and the signing window shows the signature as notarized.
#include <cstdio>
#include <string>

#include "signer/win32/resource.h"
#include "tests/signer/fixtures.h"
#include "tests/ui/gui_driver.h"

namespace gui {

namespace {

// The bytes are taken over unchanged, line ends included, so comparing two results compares the
// files byte for byte.
std::string fileText(const std::string& path) {
    std::vector<uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Cuts at the first CR or LF. Text without a line end comes back whole, since substr accepts npos
// as its length, and empty text gives "".
std::string firstLine(const std::string& path) {
    std::string text = fileText(path);
    return text.substr(0, text.find_first_of("\r\n"));
}

const char* const kOpenTitle = "Open File Containing Digital Certificate";

// Add Notarization with the file: the preview (OK or Cancel) and, after OK, the questions.
HWND addFrom(HWND steps, const std::string& file, const std::string& id, const std::string& shot) {
    press(steps, IDC_ADDNOTARY);
    // An empty shot turns off both pictures, this one and the preview's. Callers test the result
    // for null, so a file dialog that fails skips the rest of that step.
    if (!chooseInFileDialog(kOpenTitle, file, shot.empty() ? "" : "open-certificate"))
        return nullptr;
    // The title carries the signature ID, so the preview is found only when the program names the
    // expected signature. The caller must close it with OK or Cancel.
    HWND preview = waitDialog("Add Notarization to Signature: ID = " + id);
    if (preview && !shot.empty()) screenshot(preview, shot);
    return preview;
}

}  // namespace

void notarization(const std::string& exe) {
    clearSignerSettings();
    // With exe = C:\t\prog\signer.exe, base becomes C:\t\prog without a final backslash, and root,
    // cut after the next backslash up, becomes C:\t\.
    const std::string base = exe.substr(0, exe.rfind('\\', exe.size() - 1));
    const std::string root = base.substr(0, base.rfind('\\') + 1);  // the scenario's folder
    const std::string sig = root + "user\\sig\\";
    const std::string certs = root + "certs\\";
    const std::string id = firstLine(root + "subject.txt");
    const std::string list = sig + id + ".cel";
    {
        // The settings must be in place before startProgram. The block also ends the key's
        // lifetime before then.
        platform::SettingsKey key = settingsKey();
        key.writeText("UserProfDir", root + "user\\");
        key.writeText("SigFolder", sig);
        key.writeText("DefZIPKeyFile", sig + id + ".key");
        key.writeText("DefAddNotaryDir", certs);
    }
    const std::string first = fileText(certs + "first.cer");
    const std::string second = fileText(certs + "second.cer");
    const std::string newer = fileText(certs + "newer.cer");
    // Empty certificate texts could let the list comparisons below succeed with nothing added, and
    // an empty ID would spoil the titles waited for.
    if (!check(!first.empty() && !newer.empty() && !id.empty(), "certificates prepared")) return;
    if (!startProgram(exe)) return;
    HWND steps = waitDialog(kStepsTitle);
    if (!steps) return;

    // The mail: only its first certificate is previewed and added.
    if (HWND preview = addFrom(steps, certs + "mail.txt", id, "notarization-preview")) {
        checkEqual(itemText(preview, IDC_PREVIEW_ISSUED_BY), " First Notary", "preview issuer");
        checkEqual(itemText(preview, IDC_PREVIEW_SERIAL), "101", "preview serial");
        checkEqual(itemText(preview, IDC_PREVIEW_DATE), "Sep 13, 2020 12:28:21 GMT",
                   "preview date");
        checkEqual(itemText(preview, IDC_PREVIEW_VALIDITY),
                   "Jan 01, 2000 00:00:00 -- Jan 01, 2030 00:00:00 GMT", "preview validity");
        // The statement is matched as a part, with the real ID inside the sentence; text around it
        // is not judged.
        checkContains(itemText(preview, IDC_PREVIEW_STATEMENT),
                      "This certifies that the signature " + id + " belongs to Ann Author.\r\n",
                      "preview statement expanded");
        // Has to be asked while the preview is still open, so before OK is pressed.
        check(isDefault(preview, IDOK), "OK is the default");
        press(preview, IDOK);
        HWND box = waitDialog("A New Notary Certificate Added");
        if (box) {
            checkStarts(itemText(box, kMessageText),
                        "The following notary certificate has been successfully added.\n\nIssuer: "
                        " First Notary\nSigned with: ",
                        "success message");
            screenshot(box, "notary-certificate-added");
            press(box, IDOK);
            waitGone(box);
        }
    }
    // Comparing with first.cer, not with mail.txt, shows that the mail's other text stayed out of
    // the list.
    checkEqual(fileText(list), first, "the list holds the first certificate");

    // Cancel in the preview changes nothing.
    if (HWND preview = addFrom(steps, certs + "second.cer", id, "")) {
        press(preview, IDCANCEL);
        // The list is read only after the preview has gone, so the program has dealt with the
        // button by then.
        waitGone(preview);
    }
    checkEqual(fileText(list), first, "cancelled preview leaves the list");

    if (HWND preview = addFrom(steps, certs + "second.cer", id, "")) {
        press(preview, IDOK);
        if (HWND box = waitDialog("A New Notary Certificate Added")) {
            press(box, IDOK);
            waitGone(box);
        }
    }
    // Certificates stand one after another with nothing between them, in the order they were
    // added. The replacement check further down relies on first being in front.
    checkEqual(fileText(list), first + second, "the second notary is appended");

    // The first notary's newer certificate: No leaves the list byte for byte, Yes replaces.
    if (HWND preview = addFrom(steps, certs + "newer.cer", id, "")) {
        press(preview, IDOK);
        if (HWND ask = waitDialog("Replacing Certificate?")) {
            checkStarts(itemText(ask, kMessageText),
                        "Your signature: " + id +
                            "\nis already notarized by the SAME notary:\n"
                            "   First Notary\n",
                        "replace question");
            // The default button is read before any answer, as the question closes with it.
            check(isDefault(ask, IDNO), "No is the default: Enter keeps the older certificate");
            screenshot(ask, "replace-question");
            press(ask, IDNO);
            waitGone(ask);
        }
    }
    // A box that should not appear cannot be waited for, so the program gets half a second to show
    // one before the search.
    pause(500);
    check(findDialog("A New Notary Certificate Added") == nullptr, "No shows nothing more");
    checkEqual(fileText(list), first + second, "No leaves the list byte for byte");
    // No ended the previous attempt, so the whole path through file dialog and preview is taken
    // again to reach the question a second time.
    if (HWND preview = addFrom(steps, certs + "newer.cer", id, "")) {
        press(preview, IDOK);
        if (HWND ask = waitDialog("Replacing Certificate?")) {
            press(ask, IDYES);
            waitGone(ask);
        }
        if (HWND box = waitDialog("A New Notary Certificate Added")) {
            press(box, IDOK);
            waitGone(box);
        }
    }
    // The order matters: newer + second means replacement in place, while removing the old one and
    // appending would give second + newer.
    checkEqual(fileText(list), newer + second, "Yes puts the newer certificate in its place");

    press(steps, IDC_STEP3);
    if (HWND signing = waitDialog(kSigningTitle)) {
        // Two, not three: the first notary's newer certificate took the place of its older one,
        // and the second notary's is still there.
        checkContains(itemText(signing, IDC_SIGNATURE_TEXT),
                      "The signature is notarized by 2 digital certificates.",
                      "the signing window shows the signature notarized");
        check(enabled(signing, IDC_VIEW_CERTS), "View Notary Certificates enabled");
        screenshot(signing, "signing-notarized");
        press(signing, IDC_SIGNING_EXIT);
        waitGone(signing);
    }
    // The steps dialog is looked up again once the signing window has closed, instead of relying
    // on the handle found at the start.
    steps = waitDialog(kStepsTitle);
    if (!steps) return;
    press(steps, IDC_STEPS_EXIT);
    waitProgramEnd();
    // Read after the program has ended, so that a value written on the way out is seen too.
    checkEqual(setting("DefAddNotaryDir"), certs, "DefAddNotaryDir is the certificate's folder");
}

}  // namespace gui
