// The options dialogs of the self-extractor and the self-installer: their fields, initial values
// and enabling rules, and the flags byte and option texts each makes of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/ui.h"

// The dialogs' limit for typed texts (a length byte holds one more).
inline constexpr size_t kOptionFieldLimit = 254;

class SelfExtractorOptions : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "SelfExtractorOptions";
    static constexpr const char* kTitle = "Quorvane Self Extracting Archive";
    static constexpr const char* kInitialWelcome =
        "Please type your welcome message or a short description of the archive here. The user "
        "will see this message exactly as typed when the self extractor starts to run.";
    static constexpr const char* kNote =
        "Note, this dialog box closely resembles a dialog box the user will see when the "
        "self-extractor starts to run. Enter your welcome message and default options above. "
        "(Press F1 for help).";
    static constexpr uint8_t kOverwriteFlag = 1;
    static constexpr uint8_t kStartProgramFlag = 2;
    static constexpr int kTextCount = 5;

    const char* dialogKind() const override { return kKind; }

    // Cut to the dialog's limit, as its edit control would.
    void setWelcome(const std::string& text) { welcome = text.substr(0, kOptionFieldLimit); }
    void setFolder(const std::string& text) { folder = text.substr(0, kOptionFieldLimit); }
    void setProgram(const std::string& text) { program = text.substr(0, kOptionFieldLimit); }
    // Turning the box off empties the program field.
    void setStartProgram(bool on);
    bool programEnabled() const { return startProgram; }
    // OK: blanks at both ends of the folder and the program go.
    void accept();

    uint8_t flags() const;
    // Folder, program (empty unless its box is on), welcome, signature ID, signer name.
    std::array<std::string, kTextCount> texts(const std::string& signatureId,
                                              const std::string& signerName) const;

    std::string welcome = kInitialWelcome;
    std::string folder = "\\unzipped\\";
    bool overwrite = true;
    bool startProgram = false;
    std::string program;
};

class SelfInstallerOptions : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "SelfInstallerOptions";
    static constexpr const char* kTitle = "Specify Self-Installer Options";
    static constexpr const char* kExplanation =
        "A Self-Installer is just like a self-extractor, except that it extracts all the files "
        "into the temporary folder, runs a setup program and then deletes the extracted files "
        "after the setup procedure terminates.";
    static constexpr const char* kGroupTitle =
        "How can I tell when the setup procedure terminates?";
    static constexpr const char* kGroupNote =
        "(If you check both, either of the conditions, whichever comes first, will signal the "
        "termination of the setup procedure.)";
    static constexpr const char* kInitialWaitProgram = "_isdel.exe";
    static constexpr const char* kStoredFolder = "c:\\windows\\temp\\";
    static constexpr uint8_t kAlwaysFlag = 1;
    static constexpr uint8_t kSetupFlag = 2;
    static constexpr uint8_t kWaitForProgramFlag = 4;
    static constexpr uint8_t kDeleteFlag = 8;
    static constexpr int kTextCount = 6;

    const char* dialogKind() const override { return kKind; }

    void setTitleText(const std::string& text) { titleText = text.substr(0, kOptionFieldLimit); }
    void setSetupProgram(const std::string& text) {
        setupProgram = text.substr(0, kOptionFieldLimit);
    }
    void setWaitProgram(const std::string& text) {
        waitProgram = text.substr(0, kOptionFieldLimit);
    }
    // Off: both conditions off, the name emptied; on: both on, "_isdel.exe" back.
    void setDeleteFiles(bool on);
    // While Delete is on, at least one condition stays on.
    void setWaitForSetup(bool on);
    void setWaitForProgram(bool on);
    bool conditionsEnabled() const { return deleteFiles; }
    bool waitProgramEnabled() const { return deleteFiles && waitForProgram; }
    // OK: blanks at both ends of the setup program and the name go; the title is kept as typed.
    void accept();

    uint8_t flags() const;
    // The stored folder, setup program, title, signature ID, signer name, program to wait for.
    std::array<std::string, kTextCount> texts(const std::string& signatureId,
                                              const std::string& signerName) const;

    std::string titleText;
    std::string setupProgram = "setup.exe";
    bool deleteFiles = true;
    bool waitForSetup = true;    // condition (1)
    bool waitForProgram = true;  // condition (2)
    std::string waitProgram = kInitialWaitProgram;
};

// The text without blanks at either end.
std::string trimBlanks(const std::string& text);
