// The steps window: Step 1 (generate), Step 2 (submit), Step 3 (the signing window).
#pragma once

#include <functional>
#include <string>

#include "signer/app_settings.h"
#include "ui/ui.h"

enum class StepsResult { None, Exit, OpenSigningWindow };
enum class StepsControl {
    Generate,
    SignatureFolder,
    Submit,
    Step3,
    AddNotarization,
    About,
    Help,
    Exit
};

class StepsWindow : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "Steps";
    static constexpr const char* kTitle = "Quorvane (tm) File Signer - Version 1.2";
    StepsWindow(ui::Ui& ui, AppSettings& settings) : ui_(ui), settings_(settings) {}
    const char* dialogKind() const override { return kKind; }

    // Makes the signature folder exist and sets the texts. False when the user gave up on the
    // folder: the window closes at once with result Exit.
    bool open();
    // The two appearances: chosen only by whether any "*.key" file is in the signature folder.
    void updateStepTexts();

    void signatureFolderPressed();  // may end the program (result Exit)
    void step3Pressed() { result = StepsResult::OpenSigningWindow; }
    void exitPressed() { result = StepsResult::Exit; }
    void aboutPressed();
    void helpPressed();
    void submitPressed();
    void addNotarizationPressed();

    std::string instructionText;
    std::string step3Label = "Create Signed \n  Files ";
    bool submitEnabled = true;
    bool addNotarizationEnabled = true;
    bool generateEnabled = true;
    bool step3Enabled = true;
    StepsControl defaultControl = StepsControl::Step3;  // also gets the focus
    StepsResult result = StepsResult::None;

    // Called after the texts changed so the view can show them.
    std::function<void()> changed;

  private:
    ui::Ui& ui_;
    AppSettings& settings_;
};

// Shows the steps window and the signing window in turn until the steps window ends with Exit.
void runWindowLoop(ui::Ui& ui, AppSettings& settings);
