// The installer's three wizard pages: the install folder, the options, and a summary.
// The pages are dialog models shown through the Ui; the views render them and set the action.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace install {

inline constexpr char kSetupTitle[] = "Quorvane File Signer - Setup";
inline constexpr char kDefaultInstallFolder[] = "c:\\Program Files\\Brantoval\\QVN File Signer\\";
// The options page's and the summary's text of the file manager's verb.
inline constexpr char kVerifyVerbOptionText[] =
    "Add \"Verify signature\" to the file manager's menu of every file.";
// Longest install folder taken from the folder field (a separator may still be added).
inline constexpr size_t kMaxInstallFolder = 259;

// What the wizard asks for.
struct SetupChoices {
    std::string installFolder;  // ends with a separator
    bool desktopShortcut = true;
    bool startMenuItem = true;
    bool verifyVerb = true;  // "Verify signature" in the file manager's menu of every file
};

enum class PageAction { Next, Back, Cancel };

// One page. Page 1 edits folderField, page 2 the option boxes, page 3 shows optionLines().
class SetupPage : public ui::DialogModel {
  public:
    SetupPage(int number, const SetupChoices& choices) : number_(number), choices_(choices) {}
    const char* dialogKind() const override;
    int number() const { return number_; }
    const SetupChoices& choices() const { return choices_; }

    // The summary's lines for the chosen options, in order and without gaps.
    std::vector<std::string> optionLines() const;

    std::string folderField;
    bool desktopBox = false;
    bool startMenuBox = false;
    bool verifyVerbBox = false;
    PageAction action = PageAction::Cancel;  // what closed the page

  private:
    int number_;
    const SetupChoices& choices_;
};

inline constexpr char kSetupPage1Kind[] = "setup-folder";
inline constexpr char kSetupPage2Kind[] = "setup-options";
inline constexpr char kSetupPage3Kind[] = "setup-summary";

// The folder as the installer uses it: the first 259 characters of the field, ending with a
// separator.
std::string installFolderFromField(const std::string& field);

// Runs the pages from the first. True when Finish was pressed (choices then hold the answers);
// false on Cancel or a closed page. folderAccepted, when given, judges the folder of page 1 (and
// says why it refuses one): a refused folder shows page 1 again.
bool runSetupWizard(ui::Ui& ui, SetupChoices& choices,
                    const std::function<bool(const std::string&)>& folderAccepted = {});

}  // namespace install
