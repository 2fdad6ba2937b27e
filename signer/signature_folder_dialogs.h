// The dialogs around the signature folder: making it exist or choosing another, the "Signature
// Folder" dialog and the "Select Digital Signature" dialog.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "keystore/signature_folder.h"
#include "ui/ui.h"

// Makes the signature folder and its revoked folder exist; when that fails asks whether to retry,
// change the folder (which then changes signatureFolder) or give up. False when the user gives up.
bool ensureSignatureFolder(ui::Ui& ui, std::string& signatureFolder);

// The dialog "Signature Folder"; its view calls browse() and accept().
class SignatureFolderDialog : public ui::DialogModel {
    ui::Ui& ui_;

  public:
    static constexpr const char* kKind = "SignatureFolder";
    SignatureFolderDialog(ui::Ui& ui, std::string initial)
        : ui_(ui), folderText(std::move(initial)) {}
    const char* dialogKind() const override { return kKind; }

    // The Browse button: a picked folder replaces folderText.
    void browse();
    // OK: true when folderText names a full folder (result then holds it with a trailing
    // separator); otherwise shows the error and the dialog stays open.
    bool accept();

    std::string folderText;
    std::string result;
};

// Shows the dialog with the initial folder; the chosen folder, or nothing on Cancel.
std::optional<std::string> signatureFolderDialog(ui::Ui& ui, const std::string& initial);

enum class FolderChange { Unchanged, Changed, Abandoned };
// The steps window's Signature Folder button. Abandoned: not even the old folder can be made
// again, and the program must end.
FolderChange changeSignatureFolder(ui::Ui& ui, std::string& signatureFolder);

// The dialog "Select Digital Signature". open() runs before the view shows; the view calls
// select() when the user picks another entry.
class SignatureSelectionDialog : public ui::DialogModel {
    ui::Ui& ui_;
    std::string folder_;

  public:
    static constexpr const char* kKind = "SelectSignature";
    SignatureSelectionDialog(ui::Ui& ui, std::string signatureFolder, std::string currentPath)
        : ui_(ui), folder_(std::move(signatureFolder)), chosenPath(std::move(currentPath)) {}
    const char* dialogKind() const override { return kKind; }

    // Lists and checks the preselected entry; false when there is nothing to choose from (the
    // message has been shown and the dialog counts as cancelled).
    bool open();
    // The user picked entry index. False when the list became empty (the dialog closes).
    bool select(int index);

    std::vector<std::string> entries;
    int selected = -1;
    std::string chosenPath;     // what OK makes current
    std::string selectionText;  // the text under "Signature Selected:"

  private:
    enum class Outcome { Kept, Removed };
    Outcome check(const std::string& id);
    bool fill();
};

// The selection dialog; on OK defZipKeyFile takes the chosen path. True on OK.
bool selectSignature(ui::Ui& ui, const std::string& signatureFolder, std::string& defZipKeyFile);
