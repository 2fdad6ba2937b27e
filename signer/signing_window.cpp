/*
 * Holds the state behind the signing window and answers its buttons. open() loads the current
 * signature through refreshCurrentSignature, whose flags signatureUsable and signatureNotarized
 * then decide which controls enableSigningControls turns on. openCurrentSignature unlocks the
 * private key and caches what a later unlocking needs, until the signature is refreshed or the
 * window ends. The packaging buttons hand the window to its WindowCommands, and while zipping or
 * checking is set, closing the window or clicking its background first asks whether to abort.
 */
#include "signer/signing_window.h"

#include <cstdio>

#include "certs/certificate_block.h"
#include "certs/certificate_list.h"
#include "certs/signer_information.h"
#include "crypto/wipe.h"
#include "keystore/key_unlock.h"
#include "platform/path_utils.h"
#include "keystore/signature_id.h"
#include "platform/time_text.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "signer/help_topics.h"
#include "signer/signer_information_settings.h"
#include "signer/signature_folder_dialogs.h"
#include "signer/viewers.h"
#include "signing/serial_number.h"
#include "trailer/file_digest.h"

SigningWindow::SigningWindow(ui::Ui& ui, AppSettings& settings, WindowCommands* commands)
    : ui_(ui), settings_(settings), commands_(commands) {
    // The digest polls this flag after each progress report.
    abortCheck = [] { signAbortRequested.store(1); };
}

// cachedKey opens the private key without a pass phrase, so it must not stay in memory after the
// window.
SigningWindow::~SigningWindow() { secureWipe(cachedKey, sizeof cachedKey); }

void SigningWindow::open() {
    statusText.clear();
    defaultFolder = settings_.DefZIPCurDir;
    // Comes before defaultControl and the enabling below, which both read signatureUsable.
    refreshCurrentSignature();
    composeSignerInfo();
    recurse = settings_.RecurseSubdir != 0;
    // Taken before the next line changes the current directory, or the original one would be lost.
    startDirectory = platform::currentDirectory();
    platform::setCurrentDirectory(settings_.DefZIPCurDir);
    // Read back from the system, so the text shows the folder that is really current even if the
    // stored one could not be entered.
    folderText = withTrailingSeparator(platform::currentDirectory());
    serialText = std::to_string(settings_.SerialNumber);
    defaultControl = signatureUsable ? SigningControl::SignedZip : SigningControl::OrdinaryZip;
    zipping = abortRequested = checking = false;
    enableSigningControls(true);
}

// Everything is reset first, so each early return leaves a consistent state: not usable, or usable
// but not notarized. The cached key goes too, as it belongs to the signature loaded before.
void SigningWindow::refreshCurrentSignature() {
    signatureUsable = signatureNotarized = passPhraseKnown = false;
    secureWipe(cachedKey, sizeof cachedKey);
    certificates.clear();
    signatureId.clear();
    std::string& path = settings_.DefZIPKeyFile;
    path = settings_.SigFolder + (path.empty() ? std::string(".key") : fileNameOfPath(path));

    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        signatureText =
            "ERROR! - Cannot open signature file:\n" + path + "\n" +
            "The file does not exist or may be locked by another program. " +
            "You may click \"Use Another Signature\" button to select another signature.";
        notify();
        return;
    }
    // Only the public part is read, so showing the signature needs no pass phrase.
    int rc = readPublicKeyPart(file, publicKey, publicValidity);
    std::fclose(file);
    if (rc != kKeyFileOk) {
        signatureText = "The following signature file is corrupted:\n" + path + "\n" +
                        "If you want to use a different signature file, click \"Use Another "
                        "Signature\" button to change the signature settings.";
        notify();
        return;
    }
    // From here on a failure costs only the notarized state; the signature can still sign.
    signatureUsable = true;
    // One place more than the ID's length, for the terminating null that the assignment to
    // signatureId relies on.
    char id[kSignatureIdLength + 1];
    signatureIdOf(publicKey, publicValidity, id);
    signatureId = id;
    signatureText = "ID = " + signatureId + "\n" + "Valid: " + utcText(publicValidity[0], " - ") +
                    utcText(publicValidity[1], " GMT\n");

    std::string celPath = certificateListPathFor(path);
    if (!platform::fileExists(celPath)) {
        signatureText += std::string("Signature is NOT notarized. ") +
                         "You may click \"Unnotarized Information\" button to see the unnotarized "
                         "information attached to your signature.";
        notify();
        return;
    }
    FILE* cel = std::fopen(celPath.c_str(), "rb");
    if (!cel) {
        signatureText +=
            "Cannot open notary certificate. The signature can only be used as \"Not "
            "Notarized\".\n";
        notify();
        return;
    }
    int blockResult = kBlockRead;
    // The loop ends either because no further block was read or because a certificate is not
    // usable. In the second case blockResult is still kBlockRead, which the test after the loop
    // uses to tell the two apart.
    for (;;) {
        std::string block;
        blockResult = readCertificateBlock(cel, block);
        if (blockResult != kBlockRead) break;
        NotaryCertificate record;
        if (!certificateUsable(parseCertificate(block, record))) break;
        certificates.push_back(std::move(record));
    }
    std::fclose(cel);
    // One bad certificate spoils the whole list: if the second of three is not usable,
    // certificates holds one record but blockResult is not kBlockNoMore, so the signature counts
    // as not notarized.
    if (blockResult == kBlockNoMore && !certificates.empty()) {
        signatureNotarized = true;
        signatureText += "The signature is notarized by " + std::to_string(certificates.size()) +
                         " digital certificates.\n" +
                         "Click \"View Notary Certificate\" button for details.";
    } else {
        signatureText +=
            "Error reading notary certificate. The signature can only be used as \"Not "
            "Notarized\".\n";
    }
    notify();
}

void SigningWindow::composeSignerInfo() { composeSignerInformation(settings_); }

// With enable false only Help and Exit stay on. With enable true the signing buttons also need a
// usable signature, and of the certificate and unnotarized buttons at most one is on, depending on
// signatureNotarized.
void SigningWindow::enableSigningControls(bool enable) {
    auto set = [this](SigningControl c, bool on) { enabled_[static_cast<size_t>(c)] = on; };
    bool signing = enable && signatureUsable;
    for (SigningControl c : {SigningControl::SignedZip, SigningControl::SignOther,
                             SigningControl::SelfExtractor, SigningControl::SelfInstaller}) {
        set(c, signing);
    }
    set(SigningControl::ViewCertificates, signing && signatureNotarized);
    set(SigningControl::Unnotarized, signing && !signatureNotarized);
    for (SigningControl c :
         {SigningControl::Files, SigningControl::Recurse, SigningControl::BrowseAdd,
          SigningControl::OrdinaryZip, SigningControl::UseAnother, SigningControl::Change,
          SigningControl::SetSerial}) {
        set(c, enable);
    }
    set(SigningControl::Help, true);
    set(SigningControl::Exit, true);
    notify();
}

// Shared by the failing exits of openCurrentSignature, so that the window is not left disabled or
// asking about a check that has ended.
void SigningWindow::failOpen() {
    enableSigningControls(true);
    checking = false;
}

// Tries the cached key first and then asks for the pass phrase until it fits, the user cancels or
// reading fails. The file stays open through all the prompts, so every way out has to close it.
bool SigningWindow::openCurrentSignature(SignatureKey& key) {
    const std::string& path = settings_.DefZIPKeyFile;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        ui_.showMessage(message(
            "Cannot open signature file:\n" + path +
                "\n\nFile does not exist or locked by another "
                "program. " +
                "\n\nIf the file is on a floppy disk or other removable medium, please make sure "
                "that it is properly inserted into the correct drive and try again.",
            "Error Opening Signature File", ui::Icon::Error));
        failOpen();
        return false;
    }
    const ui::Message wrongPassPhrase = message("Pass phrase not correct. Please try again.",
                                                "Pass phrase not correct", ui::Icon::Warning);
    // Returns false so that a caller can end with "return readFailed()" and have the file closed,
    // the message shown and the controls restored in one step.
    auto readFailed = [&]() {
        std::fclose(file);
        ui_.showMessage(message("Error reading signature file!", "Signature file read error",
                                ui::Icon::Warning));
        failOpen();
        return false;
    };
    if (passPhraseKnown) {
        int rc = readPrivateKeyFile(key, cachedKey, file);
        if (rc == kKeyFileOk) {
            std::fclose(file);
            return true;
        }
        // A cached key that no longer fits is not a read error: the user is told and goes on to
        // the prompt below.
        if (rc != kKeyFileWrongPassPhrase) return readFailed();
        ui_.showMessage(wrongPassPhrase);
    }
    for (;;) {
        std::string typed;
        bool ok = ui_.askPassPhrase(
            "Please enter pass phrase for signature:\n" + std::string("ID=") + signatureId, typed);
        if (!ok) {
            secureWipe(typed.data(), typed.size());
            std::fclose(file);
            failOpen();
            return false;
        }
        // Success fills key for the caller and cachedKey for the next opening.
        int rc = readKeyFileWithPassPhrase(file, typed, key, cachedKey);
        if (rc == kKeyFileWrongPassPhrase) {
            ui_.showMessage(wrongPassPhrase);
            continue;
        }
        if (rc != kKeyFileOk) return readFailed();
        std::fclose(file);
        // Set only after a successful read, so the cached key is not tried before it has been
        // filled.
        passPhraseKnown = true;
        return true;
    }
}

void SigningWindow::useAnotherSignature() {
    // The result is ignored on purpose: even a cancelled selection may have removed a corrupted
    // signature, so the state is loaded again either way.
    selectSignature(ui_, settings_.SigFolder, settings_.DefZIPKeyFile);
    refreshCurrentSignature();
    enableSigningControls(true);
}

void SigningWindow::viewCertificates() {
    if (!certificates.empty()) showCertificates(ui_, certificates);
}

// The leading :: reaches the free function; without it the name would find this member, which
// takes no arguments.
void SigningWindow::showUnnotarizedInformation() { ::showUnnotarizedInformation(ui_, settings_); }

void SigningWindow::setSerialNumber() {
    if (std::optional<int32_t> serial = editSerialNumber(ui_, settings_.SerialNumber)) {
        // Stored at once: the next signing, here or by the console signer, takes it from there.
        {
            // The inner block releases the lock before notify() runs the view's code.
            platform::SettingsLock lock;
            storeSerialNumber(*serial);
        }
        settings_.SerialNumber = *serial;
        serialText = std::to_string(*serial);
        notify();
    }
}

void SigningWindow::changeDefaultFolder() {
    std::optional<std::string> picked =
        ui_.pickFolder("Select Default Folder for Files to be Compressed", settings_.DefZIPCurDir);
    if (!picked) return;
    platform::setCurrentDirectory(*picked);
    // Read back after the change, so the three copies of the folder agree with what the system
    // made current.
    std::string folder = withTrailingSeparator(platform::currentDirectory());
    folderText = settings_.DefZIPCurDir = defaultFolder = folder;
    // The files named for the former folder do not carry over to the new one.
    filesText.clear();
    notify();
}

void SigningWindow::helpPressed() { ui_.showHelp(kHelpSigningWindow); }

void SigningWindow::aboutPressed() { showAbout(ui_); }

void SigningWindow::signOtherPressed() {
    if (commands_) commands_->signOther(*this);
}

void SigningWindow::ordinaryZipPressed() {
    if (commands_) commands_->createOrdinaryZip(*this);
}

void SigningWindow::signedZipPressed() {
    if (commands_) commands_->createSignedZip(*this);
}

void SigningWindow::selfExtractorPressed() {
    if (commands_) commands_->createSelfExtractor(*this);
}

void SigningWindow::selfInstallerPressed() {
    if (commands_) commands_->createSelfInstaller(*this);
}

// One of the two abort questions; false when the user chose No.
bool SigningWindow::askAbort(bool zipPart) {
    std::string text =
        zipPart ? "I am still busy Zipping up the files... Do you want to abort the process?"
                : "I am still busy checking file data integrity... Do you want to abort "
                  "the process?";
    // The final 1 makes No the default, so a stray Enter lets the work go on.
    ui::Answer a = ui_.showMessage(
        message(text, "Abort Operation?", ui::Icon::Question, ui::Buttons::YesNo, 1));
    if (a != ui::Answer::Yes) return false;
    if (zipPart) {
        // The flag is set before the callback runs, so code reached through abortZip already sees
        // the request.
        abortRequested = true;
        if (abortZip) abortZip();
    } else if (abortCheck) {
        abortCheck();
    }
    return true;
}

// When both kinds of work are running, both questions need a Yes; the first No keeps the window
// open.
bool SigningWindow::exitRequested() {
    if (zipping && !askAbort(true)) return false;
    if (checking && !askAbort(false)) return false;
    return true;
}

void SigningWindow::backgroundClicked() {
    // The answer is not used, since a click never closes the window; a Yes has already passed the
    // abort request on inside askAbort.
    if (zipping) askAbort(true);
    if (checking) askAbort(false);
}
