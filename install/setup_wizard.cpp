/*
 * Leads the user through the setup pages in a loop and gathers the answers in one SetupChoices.
 * Each turn builds a fresh page model from the choices, lets the Ui show it, and acts on the
 * action the model then holds. Answers go from the model to the choices only on Next.
 */
#include "install/setup_wizard.h"

#include <algorithm>

#include "platform/paths.h"

namespace install {

const char* SetupPage::dialogKind() const {
    switch (number_) {
        case 1: return kSetupPage1Kind;
        case 2: return kSetupPage2Kind;
        default: return kSetupPage3Kind;
    }
}

std::vector<std::string> SetupPage::optionLines() const {
    std::vector<std::string> lines;
    if (choices_.desktopShortcut) lines.push_back("*  Place a shortcut icon on the Desktop.");
    if (choices_.startMenuItem) lines.push_back("*  Add a menu item to the Start Menu.");
    if (choices_.verifyVerb) lines.push_back(std::string("*  ") + kVerifyVerbOptionText);
    return lines;
}

// The separator is added after the cut, so a field of 259 characters without one gives 260. An
// empty field gives a lone separator.
std::string installFolderFromField(const std::string& field) {
    std::string folder = field.substr(0, std::min(field.size(), kMaxInstallFolder));
    const char separator = platform::pathSeparator();
    if (folder.empty() || folder.back() != separator) folder += separator;
    return folder;
}

bool runSetupWizard(ui::Ui& ui, SetupChoices& choices,
                    const std::function<bool(const std::string&)>& folderAccepted) {
    int page = 1;
    for (;;) {
        SetupPage model(page, choices);
        // Page 1 always offers the default folder again, also after Back.
        if (page == 1) model.folderField = kDefaultInstallFolder;
        model.desktopBox = choices.desktopShortcut;
        model.startMenuBox = choices.startMenuItem;
        model.verifyVerbBox = choices.verifyVerb;
        ui.runDialog(model);
        switch (model.action) {
            case PageAction::Cancel: return false;
            // Boxes changed on page 2 are dropped here, since only Next copies them.
            case PageAction::Back:
                if (page > 1) --page;
                break;
            case PageAction::Next:
                if (page == 1) {
                    choices.installFolder = installFolderFromField(model.folderField);
                    // The break leaves only the switch: page is still 1, so the loop shows it
                    // again.
                    if (folderAccepted && !folderAccepted(choices.installFolder)) break;
                }
                if (page == 2) {
                    choices.desktopShortcut = model.desktopBox;
                    choices.startMenuItem = model.startMenuBox;
                    choices.verifyVerb = model.verifyVerbBox;
                }
                // Returns before the increment, so page stays within 1 to 3.
                if (page == 3) return true;
                ++page;
                break;
        }
    }
}

}  // namespace install
