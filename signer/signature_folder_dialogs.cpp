/*
 * Brings the user to a signature folder that exists and to one signature in it.
 * ensureSignatureFolder alternates between making the folder and asking about another, and
 * changeSignatureFolder puts the folder dialog in front of that loop and keeps the old folder to
 * return to. The selection dialog lists the folder, checks the entry it shows and lists again
 * after a removal, because its entries and index are then out of date.
 */
#include "signer/signature_folder_dialogs.h"

#include "platform/path_utils.h"
#include "platform/time_text.h"
#include "platform/paths.h"

namespace {

// A folder the user typed must not depend on the current folder: on Windows it starts with a
// drive letter and colon.
bool namesFullFolder(const std::string& text) {
    // The colon test selects the drive-letter rule: "C:\Keys" passes, while "Keys" and a network
    // path starting with two backslashes do not. The size is tested first so that text[1] exists.
    if (platform::isFolderBoundary(':')) return text.size() >= 2 && text[1] == ':';
    return platform::isFullPath(text);
}

}  // namespace

bool ensureSignatureFolder(ui::Ui& ui, std::string& signatureFolder) {
    for (;;) {
        if (makeSignatureFolder(signatureFolder) != kFolderFailed) return true;
        // The final 1 makes the second button, No, the default, so that Enter retries the same
        // folder.
        ui::Answer a = ui.showMessage(message(
            "Error creating or accessing the signature folder:\n" + signatureFolder +
                "\nDo you want to change to a different folder?\n\n" +
                "Note: If your signature folder is on a floppy disk or other removable medium, " +
                "please make sure it is inserted into the correct drive and then click the \"No\" "
                "button to retry. If you want to change to another " +
                "signature folder, click the \"Yes\" button. You may click the \"Cancel\" button "
                "to abort.",
            "Cannot Find or Create Signature Folder", ui::Icon::Warning, ui::Buttons::YesNoCancel,
            1));
        if (a == ui::Answer::Cancel) return false;
        // No, and also Yes followed by a cancelled folder dialog, leave signatureFolder as it is
        // and go round to try it again.
        if (a == ui::Answer::Yes) {
            if (std::optional<std::string> folder = signatureFolderDialog(ui, signatureFolder)) {
                signatureFolder = *folder;
            }
        }
    }
}

void SignatureFolderDialog::browse() {
    if (std::optional<std::string> folder = ui_.pickFolder("Selete Signature Folder", folderText)) {
        folderText = *folder;
    }
}

bool SignatureFolderDialog::accept() {
    if (!namesFullFolder(folderText)) {
        ui_.showMessage(message("Full path is required for signature folder!",
                                "Error in Signature Folder Specification", ui::Icon::Error));
        return false;
    }
    // The trailing separator is needed because file names are appended directly, as check() does
    // with folder_ + id + ".key".
    result = withTrailingSeparator(folderText);
    return true;
}

std::optional<std::string> signatureFolderDialog(ui::Ui& ui, const std::string& initial) {
    SignatureFolderDialog dialog(ui, initial);
    // An empty result counts as a cancelled dialog, so a caller that gets a value always has a
    // folder name in it.
    if (!ui.runDialog(dialog) || dialog.result.empty()) return std::nullopt;
    return dialog.result;
}

FolderChange changeSignatureFolder(ui::Ui& ui, std::string& signatureFolder) {
    std::optional<std::string> chosen = signatureFolderDialog(ui, signatureFolder);
    if (!chosen) return FolderChange::Unchanged;
    // The copy is needed because ensureSignatureFolder may replace signatureFolder several times
    // before the user gives up.
    std::string old = signatureFolder;
    signatureFolder = *chosen;
    if (!ensureSignatureFolder(ui, signatureFolder)) {
        signatureFolder = old;
        // The old folder may have become unreachable too, for example on a removed disk, so it is
        // made again before the program relies on it.
        if (makeSignatureFolder(old) == kFolderFailed) return FolderChange::Abandoned;
    }
    return FolderChange::Changed;
}

// Checks one entry and sets the text shown for it; only a valid signature moves chosenPath.
// Removed tells the caller that entries no longer matches the folder and must be listed again
// before an index is used.
SignatureSelectionDialog::Outcome SignatureSelectionDialog::check(const std::string& id) {
    SignatureCheckResult r = checkSignature(folder_, id);
    switch (r.outcome) {
        case SignatureCheck::Valid:
            chosenPath = folder_ + id + ".key";
            selectionText = "ID = " + id + "\n" + "Valid From: " + formatUtcTime(r.validity[0]) +
                            "\n" + "            To: " + formatUtcTime(r.validity[1]);
            return Outcome::Kept;
        case SignatureCheck::CannotOpen:
            selectionText = id + "\nCannot open data file for this signature.\n" +
                            "(May be locked by another program)\n";
            return Outcome::Kept;
        case SignatureCheck::Unreadable:
        // Both kinds of damage leave the switch to share the question below; the outcome then
        // decides only its first line.
        case SignatureCheck::Mismatch: break;
    }
    std::string lead = r.outcome == SignatureCheck::Unreadable
                           ? "Data is corrupted for signature:\n"
                           : "Signature data is corrupted for:\n";
    ui::Answer a =
        ui_.showMessage(message(lead + id + "\n" + "Do you want to remove this signature?",
                                "Signature Data Corrupted", ui::Icon::Warning, ui::Buttons::YesNo,
                                1));  // No: Enter must not delete a key file
    if (a == ui::Answer::Yes) {
        removeSignatureFiles(folder_, id, true);
        return Outcome::Removed;
    }
    selectionText = id + "\nThe signature file is corrupted.\n" + "Do not use this signature.\n";
    return Outcome::Kept;
}

// Lists the folder and checks the preselected entry until one stays; false for an empty folder.
bool SignatureSelectionDialog::fill() {
    for (;;) {
        // chosenPath tells the listing which entry to preselect, so the current signature comes up
        // first when the dialog opens.
        SignatureList list = listSignatures(folder_, chosenPath);
        entries = list.entries;
        selected = list.preselected;
        // Must come before entries[selected] below, which needs at least one entry.
        if (entries.empty()) {
            ui_.showMessage(message(
                "No digital signature found in the signature folder:\n" + folder_ +
                    "\n\nYou must generate a digital signature in the signature folder " +
                    "before you can use it to sign files." +
                    "\n\nIf the signature folder is on a floppy disk or other removable medium, "
                    "please make sure that it is properly inserted into the correct drive and try "
                    "again.",
                "No Signature Found", ui::Icon::Warning));
            return false;
        }
        if (check(entries[selected]) == Outcome::Kept) return true;
    }
}

bool SignatureSelectionDialog::open() { return fill(); }

bool SignatureSelectionDialog::select(int index) {
    // An index outside the list, such as -1 for no selection, is ignored. The answer is true
    // because false would close the dialog.
    if (index < 0 || index >= static_cast<int>(entries.size())) return true;
    selected = index;
    if (check(entries[index]) == Outcome::Kept) return true;
    // The removal has shifted the list, so index is dropped and fill() preselects and checks
    // afresh.
    return fill();
}

bool selectSignature(ui::Ui& ui, const std::string& signatureFolder, std::string& defZipKeyFile) {
    SignatureSelectionDialog dialog(ui, signatureFolder, defZipKeyFile);
    // Without a signature to choose, the message has been shown already and the dialog never
    // appears.
    if (!dialog.open()) return false;
    if (!ui.runDialog(dialog)) return false;
    // Written only after OK, so cancelling leaves the caller's path as it was.
    defZipKeyFile = dialog.chosenPath;
    return true;
}
