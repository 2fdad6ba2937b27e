// The ID entry dialog: the user picks a signature, fills in the entry and submits it to the
// Signature ID Server as a signed notarization request, or saves it to a file for sending.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "crypto/signature_key.h"
#include "idserver/id_entry.h"
#include "idserver/id_server_settings.h"
#include "idserver/submit_agreement.h"
#include "signer/signature_folder_dialogs.h"
#include "ui/ui.h"

// The HTTP client's call (body, url, port, reply, onSent) -> status; tests give their own.
using IdEntryPoster = std::function<int(const std::string&, const std::string&, uint16_t,
                                        std::string&, const std::function<void()>&)>;

// Results of IdEntryDialog::saveIdEntryFile.
inline constexpr int kEntrySaved = 0;
inline constexpr int kEntrySaveCancelled = 1;
inline constexpr int kEntryCannotCreate = -1;
inline constexpr int kEntryShortWrite = -2;

class IdEntryDialog : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "IdEntry";
    static constexpr const char* kTitle =
        "Submit Your Signature to ID Server - Please enter information to be submitted.";

    // stored: the entry settings, which fill the fields now and take them on each submission.
    IdEntryDialog(ui::Ui& ui, std::string signatureFolder, std::string currentKeyPath,
                  IdEntryFields& stored, IdServerSettings server, IdEntryPoster post = {});
    const char* dialogKind() const override { return kKind; }

    // Lists the signatures, preselects one and fills the fields; false when there is none (the
    // message has been shown and the dialog counts as cancelled).
    bool open();
    // The user picked entry index of the list.
    void select(int index);
    // A radio button: the action, which enables the confirmation fields only for Confirm.
    void chooseAction(IdAction chosen);
    void setIdEntryControlsEnabled(bool enable);
    // The Submit button; sets finished when the dialog is to close with OK.
    void submitIdEntry();
    // Run by the HTTP client right after the request has gone out.
    void onRequestSent();
    // The request into a file the user names: kEntrySaved, kEntrySaveCancelled,
    // kEntryCannotCreate or kEntryShortWrite (each failure after its message).
    int saveIdEntryFile();

    std::vector<std::string> entries;  // signature IDs
    int selected = -1;
    std::string selectionText;
    IdEntryFields fields;
    IdAction action = IdAction::Add;
    std::string confirmation1;
    std::string confirmation2;
    std::string title = kTitle;
    std::string statusText;
    bool controlsEnabled = true;
    bool confirmationEnabled = false;
    bool finished = false;

    // The request of the last submission, as built (not encoded).
    const std::string& requestText() const { return request_; }

    // Called when fields, texts or enabling changed so the view can show them.
    std::function<void()> changed;

  private:
    void notify() {
        if (changed) changed();
    }
    bool warn(const std::string& text, const char* title);
    void stop();  // every stop after the controls were disabled
    // The steps of a submission; each false after its message (the controls enabled again).
    void takeEnteredFields();
    bool confirmationCodeFor(const std::string& id, std::string& code);
    bool requiredFieldsPresent();
    bool unlockForSubmission(const std::string& id, SubmitAgreementDialog& agreement,
                             SignatureKey& key);
    bool buildRequest(const std::string& id, const std::string& code, int64_t now,
                      SubmitAgreementDialog& agreement, SignatureKey& key);
    bool postRequest();  // also true once the request is saved to a file instead
    bool revokeSubmitted(const std::string& id);
    bool offerToSave(bool connectionFailed);
    std::string postalLines(bool lastEnded) const;
    void refreshSelection();

    ui::Ui& ui_;
    std::string folder_;
    IdEntryFields& stored_;
    IdServerSettings server_;
    IdEntryPoster post_;
    SignatureSelectionDialog selection_;
    std::string request_;
    std::string requestId_;
};
