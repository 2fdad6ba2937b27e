/*
 * Takes an ID entry through one submission: it checks the typed fields, unlocks the chosen
 * signature's key, builds the notarization request and posts it, or offers to save it to a file
 * when the post fails. submitIdEntry runs these steps in a fixed order, and a step that returns
 * false ends the run with the controls enabled again. request_ and requestId_ carry the result of
 * the build step to posting and saving, so the build must come first. signatures_ keeps the list
 * of signatures, and refreshSelection copies it into the public members after each change.
 */
#include "idserver/id_entry_dialog.h"

#include <cstdio>
#include <memory>

#include "certs/notarization_request.h"
#include "idserver/signature_revocation.h"
#include "idserver/submit_agreement.h"
#include "keystore/key_file.h"
#include "platform/system_info.h"
#include "web/http_post.h"

using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// Lets unique_ptr close the key file on every way out of unlockForSubmission; unique_ptr does not
// call it for a null pointer, so a failed fopen is never passed to fclose.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

constexpr const char* kNotaryName = "Brantoval Digital Notary";
constexpr const char* kRestoredTitle = IdEntryDialog::kTitle;

const char* const kRemovableMedium =
    "\n\nIf the file is on a floppy disk or other removable medium "
    "that is not properly inserted into the correct drive, please correct the problem and try "
    "again.";

}  // namespace

// stored is held by reference and written on each submission, so it must outlive the dialog.
// signatureFolder is copied into folder_ before the last initializer moves from it; the other way
// round folder_ could end up empty. An empty post falls back to HttpPost.
IdEntryDialog::IdEntryDialog(ui::Ui& ui, std::string signatureFolder, std::string currentKeyPath,
                             IdEntryFields& stored, IdServerSettings server, IdEntryPoster post)
    : fields(stored),
      ui_(ui),
      folder_(signatureFolder),
      stored_(stored),
      server_(std::move(server)),
      post_(post ? std::move(post) : IdEntryPoster(HttpPost)),
      signatures_(ui, std::move(signatureFolder), std::move(currentKeyPath)) {}

bool IdEntryDialog::open() {
    if (!signatures_.open()) return false;
    refreshSelection();
    setIdEntryControlsEnabled(true);
    return true;
}

// The public members are copies, so this must follow each call that changes signatures_; otherwise
// selected could index a list that no longer matches.
void IdEntryDialog::refreshSelection() {
    entries = signatures_.entries;
    selected = signatures_.selected;
    selectionText = signatures_.selectionText;
}

void IdEntryDialog::select(int index) {
    signatures_.select(index);
    refreshSelection();
    notify();
}

void IdEntryDialog::chooseAction(IdAction chosen) {
    action = chosen;
    // Both conditions are needed: choosing Confirm while a submission has the controls disabled
    // must not open the confirmation fields. setIdEntryControlsEnabled applies the same rule when
    // the controls come back.
    confirmationEnabled = controlsEnabled && action == IdAction::Confirm;
    notify();
}

void IdEntryDialog::setIdEntryControlsEnabled(bool enable) {
    controlsEnabled = enable;
    confirmationEnabled = enable && action == IdAction::Confirm;
    notify();
}

// Always returns false, so a step can show its message, enable the controls and fail in a single
// return statement.
bool IdEntryDialog::warn(const std::string& text, const char* messageTitle) {
    ui_.showMessage(ui::message(text, messageTitle, Icon::Warning));
    stop();
    return false;
}

void IdEntryDialog::stop() { setIdEntryControlsEnabled(true); }

// Runs inside the post_ call of postRequest, before the reply is known. The texts are set and
// announced first, so that the view has them when the waiting messages are dispatched; the
// controls are still disabled at that point.
void IdEntryDialog::onRequestSent() {
    title = "Submit Signature to ID Server - Data sent. Waiting for reply....";
    statusText = "Signature submitted. Waiting for the server reply...";
    notify();
    ui_.dispatchWaitingMessages();
}

// Turns the CR LF line ends of the postal address into the "\n" used in messages. lastEnded
// decides whether the last line gets one too: "A\r\nB" gives "A\nB\n" with true and "A\nB" with
// false.
std::string IdEntryDialog::postalLines(bool lastEnded) const {
    std::string lines;
    const std::string& a = server_.makerPostalAddress;
    size_t start = 0;
    // The comparison includes equality so that an empty address, or one that ends in CR LF, still
    // yields its empty last line; substr accepts a start equal to the size.
    while (start <= a.size()) {
        size_t end = a.find("\r\n", start);
        std::string line =
            a.substr(start, end == std::string::npos ? std::string::npos : end - start);
        bool last = end == std::string::npos;
        lines += line;
        if (!last || lastEnded) lines += "\n";
        if (last) break;
        // Steps over both characters of the CR LF.
        start = end + 2;
    }
    return lines;
}

// Checks that need no key come before the pass phrase is asked for, and the signature leaves the
// list only after the request was posted or saved.
void IdEntryDialog::submitIdEntry() {
    // The HTTP client reports back through onRequestSent while this call runs.
    setIdEntryControlsEnabled(false);
    if (selected < 0 || selected >= static_cast<int>(entries.size())) {
        stop();
        return;
    }
    // A copy, not a reference: revokeSubmitted replaces entries while it still holds this ID.
    const std::string id = entries[selected];
    takeEnteredFields();

    // Stays empty for Add and Revoke; only Confirm computes a code.
    std::string code;
    if (action == IdAction::Confirm && !confirmationCodeFor(id, code)) return;
    if (!requiredFieldsPresent()) return;

    SubmitAgreementDialog agreement(id);
    SignatureKey key;
    if (!unlockForSubmission(id, agreement, key)) return;
    // Read once, so the expiry check and the request use the same time.
    const int64_t now = platform::nowSeconds();
    // A key whose validTo equals now still passes. The key is wiped here because buildRequest,
    // which otherwise does it, is not reached.
    if (key.validTo < now) {
        wipeSignatureKey(key);
        warn("Signature: ID = " + id + "\n" + "is expired. You cannot use it any more.",
             "Signature Expired");
        return;
    }
    if (!buildRequest(id, code, now, agreement, key)) return;
    if (!postRequest()) return;
    // postRequest also returns true when the request was only saved to a file, so a revocation
    // moves the signature in that case as well.
    if (action == IdAction::Revoke && !revokeSubmitted(id)) return;
    finished = true;
    notify();
}

// Runs before the checks, so the settings keep what was typed even if the submission then stops.
// Trimming first lets requiredFieldsPresent test for blank fields with empty() alone.
void IdEntryDialog::takeEnteredFields() {
    IdEntryFields& f = fields;
    for (std::string* text :
         {&f.ownerName, &f.address, &f.phone, &f.fax, &f.email, &f.webPage, &f.signedFiles,
          &f.contactName, &f.contactEmail, &f.contactPhone, &f.contactFax, &f.contactAddress}) {
        *text = trimEnd(*text);
    }
    // The whole struct is assigned next, which would overwrite the stored comments; they are set
    // aside and put back. The comments in fields are left untrimmed.
    std::string comments = stored_.comments;  // the comments are no setting
    stored_ = f;
    stored_.comments = comments;
    notify();
}

bool IdEntryDialog::confirmationCodeFor(const std::string& id, std::string& code) {
    // The call trims and upper-cases confirmation1 and confirmation2 themselves, so the view is
    // notified whatever the result, and the code below is computed from the normalized text.
    ConfirmationCheck check = checkConfirmationNumbers(
        confirmation1, confirmation2, server_.confirmModulus, server_.confirmResidue);
    notify();
    if (check == ConfirmationCheck::BadFormat) {
        return warn(
            "The confirmation numbers entered are not in correct format. Please check the "
            "numbers and enter them again.",
            "Confirmation Numbers Not Correct.");
    }
    if (check == ConfirmationCheck::Inconsistent) {
        return warn(
            "The two confirmation numbers entered are not consistent with each other. Please "
            "check the numbers and enter them again.",
            "Confirmation Numbers Not Correct.");
    }
    code = confirmationCode(server_.confirmConstant, id, confirmation1, confirmation2);
    return true;
}

bool IdEntryDialog::requiredFieldsPresent() {
    // Only white space counts as nothing typed: the fields have been trimmed.
    if (fields.ownerName.empty()) {
        return warn(
            "The name of the signature owner is required. Please enter the name of the signature "
            "owner before clicking the \"Submit\" button.",
            "Name of the Signature Owner Required.");
    }
    if (fields.contactEmail.empty()) {
        return warn(
            "You contact Email address is required. Please enter your contact Email address "
            "before clicking the \"Submit\" button.",
            "Contact Email is Required.");
    }
    return true;
}

bool IdEntryDialog::unlockForSubmission(const std::string& id, SubmitAgreementDialog& agreement,
                                        SignatureKey& key) {
    // No separator is inserted, so folder_ has to end with one.
    const std::string path = folder_ + id + ".key";
    std::unique_ptr<FILE, FileCloser> keyFile(std::fopen(path.c_str(), "rb"));
    if (!keyFile) {
        return warn("ERROR - Cannot open signature file:\n" + path + kRemovableMedium,
                    "Signature file open error");
    }
    // Only a wrong pass phrase goes round again; cancelling or any other read error leaves the
    // loop with false. On success the key and the agreement's digest stay filled, and the caller
    // has to see that they are wiped.
    for (;;) {
        if (!ui_.runDialog(agreement)) {
            agreement.cancel();
            return warn("Operation Canceled. Signature not submitted.", "Operation Canceled");
        }
        // The file stays open between tries, and the previous read has moved its position; without
        // this a second try would not start at the beginning.
        std::rewind(keyFile.get());
        int rc = readPrivateKeyFile(key, agreement.keyFileKey, keyFile.get());
        if (rc == kKeyFileOk) break;
        // A failed read may have filled part of the key, so it is wiped before the result is
        // looked at further.
        wipeSignatureKey(key);
        if (rc != kKeyFileWrongPassPhrase) {
            return warn("ERROR - Cannot read signature file:\n" + path + kRemovableMedium,
                        "Signature file read error");
        }
        agreement.wipeDigest();
        ui_.showMessage(ui::message("Pass phrase not correct. Please try again.",
                                    "Pass phrase not correct", Icon::Warning));
    }
    return true;
}

bool IdEntryDialog::buildRequest(const std::string& id, const std::string& code, int64_t now,
                                 SubmitAgreementDialog& agreement, SignatureKey& key) {
    const IdEntryFields& f = fields;
    NotarizationRequestTexts texts;
    texts.notaryName = kNotaryName;
    texts.notaryMailbox = server_.notaryMailbox;
    texts.requesterName = f.ownerName;
    texts.certifiedName = f.ownerName;
    texts.certificateEmail = f.contactEmail;
    texts.otherInformation = idEntryOtherInformation(f);
    texts.extraInformation = idEntryRecord(f, action, code);
    // Empties the request of an earlier submission before the new one is built into the same
    // string.
    request_.clear();
    int built = buildNotarizationRequest(key, id.c_str(), static_cast<int32_t>(now), texts,
                                         agreement.passPhraseCheck, request_);
    // Key and digest are wiped before the result is examined, so the failure returns below need no
    // wiping of their own.
    wipeSignatureKey(key);
    agreement.wipeDigest();
    if (built == kRequestMarkerInText) {
        return warn(
            "A line of the information entered is reserved for the request's own sections. "
            "Please change it and try again.",
            "Information Not Accepted");
    }
    if (built != kRequestOk) return warn("Out of Memory!", "Out of Memory");
    // Set only for a request that was built; saveIdEntryFile proposes it as the file name.
    requestId_ = id;
    return true;
}

bool IdEntryDialog::postRequest() {
    std::string encoded;
    // Encoding never shortens text, so a request already over the limit is refused without
    // encoding it. A shorter one can still fail: 10000 bytes of which 6000 need escapes become
    // 4000 + 18000 = 22000 characters, over 20000.
    if (request_.size() > kMaxEncodedLength || formEncode(request_, encoded) < 0) {
        return warn("You have entered too much data. Please enter less and try again.",
                    "Too Much Data to Submit");
    }
    const std::string body = submissionBody(action, encoded);
    title = "Submit Signature to ID Server - Submitting... Please wait....";
    statusText = "Submitting signature to ID Server. Please wait....";
    notify();
    std::string reply;
    int status =
        post_(body, server_.submitUrl, server_.submitPort, reply, [this] { onRequestSent(); });

    // Any status outside 200 to 299 counts as not submitted. A negative one is reported as a
    // connection failure, while one such as 503 is reported as a busy server.
    if (status < 200 || status > 299) {
        if (!offerToSave(status < 0)) {
            // Set before stop(), whose notification then shows the restored title.
            title = kRestoredTitle;
            stop();
            return false;
        }
        return true;
    }
    title = "Submit Signature to ID Server - Success.";
    statusText = "Your signature has been successfully submitted to the ID Server.";
    notify();
    // The reply holds headers and body; the text after the first empty line is shown, 4 being the
    // length of CR LF CR LF. Without such a line the message is empty.
    size_t bodyAt = reply.find("\r\n\r\n");
    ui_.showMessage(
        ui::message(bodyAt == std::string::npos ? std::string() : reply.substr(bodyAt + 4),
                    "Signature ID Successfully Submitted"));
    return true;
}

bool IdEntryDialog::revokeSubmitted(const std::string& id) {
    // The files are moved first; if that fails, the signature stays in the list.
    if (!moveSignatureToRevoked(ui_, folder_, id)) {
        stop();
        return false;
    }
    // selected still matches signatures_ here; refreshSelection then takes over the new selection.
    signatures_.drop(selected);
    refreshSelection();
    notify();
    return true;
}

// True only if the data really reached a file. Answering No, cancelling the file dialog or a write
// error all give false, and postRequest then keeps the dialog open.
bool IdEntryDialog::offerToSave(bool connectionFailed) {
    std::string lead =
        std::string("Quorvane File Signer is unable to connect to the Signature ID Server. ") +
        (connectionFailed ? "The Internet link may be down. "
                          : "The Server may be busy or under maintenance. ");
    std::string tail =
        std::string(
            "Please make sure your dialup networking program is running properly and try "
            "again. ") +
        "If the problem persists, or if you do not have an Internet connection, you may click the "
        "\"Yes\" button bellow to save the data into a file " +
        "and send the file using any Email program to:\n" + server_.idServerMailbox + "\n" +
        "or copy the file to a floppy disk and send it to:\n" + "Attn:Signature ID Entry\n" +
        postalLines(true) + "\n" + "Do you want to save the data to be submitted into a file?";
    Answer a = ui_.showMessage(ui::message(lead + tail, "Unable to connect to Signature ID Server",
                                           Icon::Warning, Buttons::YesNo));
    if (a != Answer::Yes) return false;
    return saveIdEntryFile() == kEntrySaved;
}

int IdEntryDialog::saveIdEntryFile() {
    ui::FileDialogRequest request;
    request.title = "Save data to file...";
    request.filters = {{"ID entry data file (*.ent)", "*.ent"}, {"All Files (*.*)", "*.*"}};
    request.defaultExtension = "ent";
    request.fileName = requestId_;
    request.mustExist = true;  // ask before replacing
    ui::FileDialogResult chosen;
    if (!ui_.chooseSaveFile(request, chosen) || chosen.paths.empty()) return kEntrySaveCancelled;
    const std::string path = chosen.paths.front();
    // Binary mode keeps the request's CR LF line ends and other bytes as built. The file gets
    // request_ itself, not the form-encoded text that is posted.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        ui_.showMessage(ui::message("Cannot open file for writting:\n" + path +
                                        "\nThe data you want to submit to the Signature ID "
                                        "Server is not saved.",
                                    "ERROR - Cannot open file for Writting", Icon::Warning));
        return kEntryCannotCreate;
    }
    size_t written = std::fwrite(request_.data(), 1, request_.size(), file);
    // Buffered data may be written only at the close, so a full disk can show up here first.
    // Closing in its own statement also ensures that it happens after a short write.
    bool closed = std::fclose(file) == 0;
    if (written != request_.size() || !closed) {
        ui_.showMessage(ui::message("Error writting file:\n" + path +
                                        "\nThe data you want to submit to the Signature ID "
                                        "Server is not saved.",
                                    "ERROR - Error writting file", Icon::Warning));
        return kEntryShortWrite;
    }
    ui_.showMessage(ui::message(
        "The data you want to submit to the Signature ID Server has been saved to file:\n" + path +
            "\n" + "Please send this file using any Email program to:\n" + server_.idServerMailbox +
            "\n" + "or copy it to a floppy disk and send " + "the disk to:\n" +
            "Attn:ID Server Entry\n" + postalLines(false),
        "Your data has been saved to a file"));
    return kEntrySaved;
}
