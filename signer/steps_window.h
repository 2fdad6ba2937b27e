// The steps window: Step 1 (generate), Step 2 (submit), Step 3 (the signing window).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "product_version.h"
#include "signer/app_settings.h"
#include "signer/generation.h"
#include "signer/window_commands.h"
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
    static constexpr const char* kTitle = "Quorvane (tm) File Signer - Version " QVN_VERSION;
    // commands: what Submit opens (none: it opens nothing).
    StepsWindow(ui::Ui& ui, AppSettings& settings, WindowCommands* commands = nullptr)
        : ui_(ui), settings_(settings), commands_(commands) {
        startIdServerSubmission = [this] { submitPressed(); };
    }
    const char* dialogKind() const override { return kKind; }

    // Makes the signature folder exist and sets the texts. False when the user gave up on the
    // folder: the window closes at once with result Exit.
    bool open();
    // The two appearances: chosen only by whether any "*.key" file is in the signature folder.
    void updateStepTexts();

    void signatureFolderPressed();  // may end the program (result Exit)
    // Step 3 and Exit would take the pending key away from a running worker: they wait until the
    // generation has ended (their buttons are disabled meanwhile).
    void step3Pressed() {
        if (!generating()) result = StepsResult::OpenSigningWindow;
    }
    void exitPressed() {
        if (!generating()) result = StepsResult::Exit;
    }
    // Step 1: one generation at a time.
    void generatePressed();
    // store-new-signature has arrived: the files, the summary, the step texts.
    void storeNewSignature();
    bool generating() const { return generation_ && generation_->inProgress(); }
    SignatureGeneration* generation() { return generation_.get(); }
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
    bool exitEnabled = true;
    StepsControl defaultControl = StepsControl::Step3;  // also gets the focus
    StepsResult result = StepsResult::None;

    // Called after the texts changed so the view can show them.
    std::function<void()> changed;
    // Set by the view: queues store-new-signature for this window (the status window posts it).
    std::function<void()> postStoreNewSignature;
    // The summary's Continue: the ID-server submission, as the Submit button opens it (tests put
    // their own here).
    std::function<void()> startIdServerSubmission;
    // Where generations take their randomness and clocks from.
    GenerationSources generationSources = defaultGenerationSources();

  private:
    std::unique_ptr<SignatureGeneration> generation_;
    ui::Ui& ui_;
    AppSettings& settings_;
    WindowCommands* commands_;
};

// Shows the steps window and the signing window in turn until the steps window ends with Exit;
// commands are what their buttons start beside the signer.
void runWindowLoop(ui::Ui& ui, AppSettings& settings, WindowCommands* commands = nullptr);
