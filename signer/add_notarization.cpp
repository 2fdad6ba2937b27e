/*
 * Takes a notary certificate from a file the user picks and adds it to the list file of the
 * signature it notarizes. addNotarization goes through its steps in order and stops at the first
 * that fails: choose, read and parse, find the signature, preview, then add. The list update is
 * called only after the preview is accepted. addCertificateToList does that update and is given an
 * AskingQuestions object, which puts its questions to the user as message boxes.
 */
#include "signer/add_notarization.h"

#include <cstdio>

#include "certs/certificate_block.h"
#include "certs/certificate_list_update.h"
#include "platform/path_utils.h"
#include "platform/time_text.h"
#include "signer/notarization_preview.h"

using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// Translates between the list update's choices and the answers of a message box. It only borrows
// ui, which must outlive it.
class AskingQuestions : public CertificateListQuestions {
  public:
    explicit AskingQuestions(ui::Ui& ui) : ui_(ui) {}
    InvalidEntryChoice invalidEntryFound() override {
        Answer a = ui_.showMessage(ui::message(
            "An INVALID entry has been found in notary certificates. Do you want to remove it?",
            "Remove Invalid Certificate?", Icon::Question, Buttons::YesNoCancel,
            1));  // No: Enter must not drop a certificate
        if (a == Answer::Yes) return InvalidEntryChoice::Remove;
        if (a == Answer::No) return InvalidEntryChoice::Keep;
        // Any answer other than Yes or No cancels, so only an explicit Yes removes an entry.
        return InvalidEntryChoice::Cancel;
    }
    bool replaceCertificate(const NotaryCertificate& older,
                            const NotaryCertificate& newer) override {
        return ui_.showMessage(ui::message(replaceCertificateQuestion(older, newer),
                                           "Replacing Certificate?", Icon::Question, Buttons::YesNo,
                                           1)) == Answer::Yes;  // No: Yes drops the older one
    }

  private:
    ui::Ui& ui_;
};

void showError(ui::Ui& ui, const std::string& text, const char* title) {
    ui.showMessage(ui::message(text, title, Icon::Error));
}

}  // namespace

int addCertificateToListAsking(ui::Ui& ui, const std::string& listPath,
                               const std::string& certificateText) {
    AskingQuestions questions(ui);
    int rc = addCertificateToList(listPath, certificateText, questions);
    // Only this result is reported here; the caller must act on the others from the code returned.
    if (rc == kListNewCertificateInvalid) {
        showError(ui,
                  "Certificate is not valid. Cannot add invalid notary certificate to signature",
                  "Invalid Notary Certificate");
    }
    return rc;
}

void addNotarization(ui::Ui& ui, AppSettings& settings) {
    ui::FileDialogRequest request;
    request.title = "Open File Containing Digital Certificate";
    request.filters = {{"Text files (*.txt,*.htm,*.cer)", "*.txt;*.htm;*.cer"},
                       {"All Files (*.*)", "*.*"}};
    request.defaultExtension = "cer";
    request.initialFolder = settings.DefAddNotaryDir;
    ui::FileDialogResult chosen;
    // The check for an empty list guards the call of front below.
    if (!ui.chooseOpenFile(request, chosen) || chosen.paths.empty()) return;
    const std::string path = chosen.paths.front();
    // Remembered before the file is read, so the folder is kept even when the certificate turns
    // out to be unusable.
    settings.DefAddNotaryDir = folderOfPath(path);

    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        showError(ui, "Error opening certificate file:\n" + path, "File Open Error");
        return;
    }
    std::string block;
    int read = readCertificateBlock(file, block);
    // Closed before the result is judged, so no return below leaves the file open.
    std::fclose(file);
    NotaryCertificate certificate;
    // The parse runs only if a block was read, and it fills certificate, whose keyId names the
    // signature looked for next.
    if (read != kBlockRead || !certificateUsable(parseCertificate(block, certificate))) {
        showError(ui,
                  "Error reading certificate file:\n" + path +
                      "\nThe file does not contain a valid certificate.",
                  "File Read Error");
        return;
    }
    const std::string& folder = settings.SigFolder;
    const std::string& id = certificate.keyId;
    // Keeps the update from running for a signature that the folder does not hold.
    if (!signatureExists(folder, id)) {
        showError(
            ui,
            "File: " + path + "\ncontains a certificate notarizing signature:\n" + id +
                "\nThis signature, however, is not found in your signature folder:\n" + folder +
                "\nIf you have changed your signature folder, you should move all files:\n" + id +
                ".*\ninto the above folder before you can add the notary certificate to "
                "this signature.",
            "Signature Not Found");
        return;
    }
    NotarizationPreviewDialog preview(certificate);
    if (!ui.runDialog(preview)) return;

    // No separator is added, so SigFolder must end with one: "C:\Sigs\" and the id "ab12" give
    // "C:\Sigs\ab12.cel".
    const std::string listPath = folder + id + ".cel";
    // The block's own text is handed on, not the parsed fields, which serve here for the lookup,
    // the preview and the messages.
    int rc = addCertificateToListAsking(ui, listPath, block);
    if (rc == kListCertificateAdded) {
        ui.showMessage(ui::message(
            "The following notary certificate has been successfully added.\n\n" +
                std::string("Issuer: ") + certificate.issuedBy + "\nSigned with: " +
                certificate.notaryId + "\nSerial No: " + std::to_string(certificate.serialNumber) +
                "   date: " + formatUtcTime(certificate.issueDate) + "\n" +
                "Your Signature Notarized:\n" + id,
            "A New Notary Certificate Added"));
        return;
    }
    // Here the user stopped the update, so no error is shown.
    if (rc == kListReplaceDeclined || rc == kListInvalidCancelled) return;
    showError(ui,
              "Error adding notary certificate to file: " + listPath +
                  "\nThe disk may be full or write protected. " +
                  "It is also possible that the file data may be corrupted. " +
                  "In such a case, you should remove this file before adding any new notary "
                  "certificates. " +
                  "(This will remove all old notary certificates notarizing the same signature)",
              "Error Adding Notary Certificate");
}
