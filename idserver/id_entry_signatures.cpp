/*
 * Keeps the list of signatures in a folder together with the selected index and a text describing
 * that signature. open fills the list and offers to remove a damaged preselected signature, select
 * moves the selection, and drop takes out one entry. All three get the text from describe, which
 * checks the signature again each time.
 */
#include "idserver/id_entry_signatures.h"

#include "keystore/signature_folder.h"
#include "platform/time_text.h"

// Rewrites selectionText and tells open whether to offer removal.
IdEntrySignatures::Damage IdEntrySignatures::describe(const std::string& id) {
    SignatureCheckResult r = checkSignature(folder_, id);
    selectionText = "ID=" + id + "\n";
    switch (r.outcome) {
        case SignatureCheck::Valid:
            selectionText += "Valid From: " + formatUtcTime(r.validity[0]) + "\n" +
                             "            To: " + formatUtcTime(r.validity[1]);
            return Damage::None;
        // A file that cannot be opened is not reported as damaged, so open never offers to delete
        // a signature that another program may merely have locked.
        case SignatureCheck::CannotOpen:
            selectionText += std::string("Cannot open this signature file.\n") +
                             "(May be locked by another program)\n";
            return Damage::None;
        case SignatureCheck::Unreadable:
        case SignatureCheck::Mismatch: break;
    }
    selectionText +=
        std::string("The signature file is corrupted.\n") + "Do not use this signature.\n";
    return Damage::Damaged;
}

bool IdEntrySignatures::open() {
    // After a removal the folder is listed again and the next preselected signature is checked.
    // The loop ends with false once no entry is left, or with true when the signature is not
    // damaged or the user keeps it.
    for (;;) {
        SignatureList list = listSignatures(folder_, currentPath_);
        entries = list.entries;
        selected = list.preselected;
        if (entries.empty()) {
            selectionText.clear();
            ui_.showMessage(ui::message(
                "No signature found in the signature folder:\n" + folder_ +
                    "\n\nIf the folder is on a floppy disk or other removable medium " +
                    "and it is not properly inserted into the correct drive, please correct the "
                    "problem and try again.\n\n" +
                    "If your signature files are in a different folder, please change the "
                    "signature folder by clicking the \"Signature Folder\" button.\n\n" +
                    "If you have not generated a signature, you should generate one (click the "
                    "\"Generate a New Signature\" button) before you submit it for notarization.",
                "Signature Not Found", ui::Icon::Warning));
            return false;
        }
        // Relies on preselected being a valid index whenever the list is not empty.
        const std::string id = entries[static_cast<size_t>(selected)];
        if (describe(id) == Damage::None) return true;
        ui::Answer a = ui_.showMessage(
            ui::message("Signature data is corrupted for:\n" + id + "\n" +
                            "Do you want to remove this signature?",
                        "Signature Data Corrupted", ui::Icon::Warning, ui::Buttons::YesNo,
                        1));  // No: Enter must not delete a key file
        if (a != ui::Answer::Yes) return true;
        removeSignatureFiles(folder_, id, false);
    }
}

// An index out of range leaves everything as it was. The result of describe is ignored: damage
// shows in the text here, but no removal is offered.
void IdEntrySignatures::select(int index) {
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    selected = index;
    describe(entries[static_cast<size_t>(index)]);
}

// Changes the list only, not the files. Dropping index 1 of A, B, C leaves A, C with A selected;
// dropping the last remaining entry leaves selected at -1 and the text empty.
void IdEntrySignatures::drop(int index) {
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    entries.erase(entries.begin() + index);
    // Reset before select(0), because the old index may now name another entry or lie past the
    // end.
    selected = -1;
    selectionText.clear();
    if (!entries.empty()) select(0);
}
