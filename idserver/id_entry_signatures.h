// The ID entry dialog's list of signatures: the signature folder's listing with the form's own
// texts. Only the entry preselected when the form opens is offered for removal; any other entry
// picked later just shows what is wrong with it.
#pragma once

#include <string>
#include <vector>

#include "ui/ui.h"

class IdEntrySignatures {
  public:
    IdEntrySignatures(ui::Ui& ui, std::string signatureFolder, std::string currentPath)
        : ui_(ui), folder_(std::move(signatureFolder)), currentPath_(std::move(currentPath)) {}

    // Lists the folder and checks the preselected entry, offering a damaged one for removal
    // (without its certificates) and listing again after a removal. False for an empty folder:
    // the message has been shown and the form closes.
    bool open();
    // The user picked entry index: its text, no question.
    void select(int index);
    // Drops entry index (a revoked signature) and shows the first that remains.
    void drop(int index);

    std::vector<std::string> entries;
    int selected = -1;
    std::string selectionText;  // "ID=" + ID + "\n" and what the check found

  private:
    enum class Damage { None, Damaged };
    Damage describe(const std::string& id);

    ui::Ui& ui_;
    std::string folder_;
    std::string currentPath_;
};
