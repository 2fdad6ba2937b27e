/*
 * Runs the window that leads through making, submitting and using a signature, and the loop that
 * alternates it with the signing window. updateStepTexts looks for key files and sets the texts,
 * buttons and default from what it finds, so the handlers call it after actions that may change
 * the folder or the generation. A new signature passes from generatePressed to a posted
 * storeNewSignature, which writes the files. The result field tells runWindowLoop what comes next.
 */
#include "signer/steps_window.h"

#include "signer/signature_folder_dialogs.h"
#include "platform/files.h"
#include "signer/add_notarization.h"
#include "signer/help_topics.h"
#include "signer/new_signature_files.h"
#include "signer/signing_window.h"
#include "signer/viewers.h"

bool StepsWindow::open() {
    if (!ensureSignatureFolder(ui_, settings_.SigFolder)) {
        // Without this, runWindowLoop would not end after the user has given up on the folder.
        result = StepsResult::Exit;
        return false;
    }
    updateStepTexts();
    return true;
}

void StepsWindow::updateStepTexts() {
    bool haveKey = false;
    for (const platform::FoundFile& f : platform::findFiles(settings_.SigFolder, "*.key")) {
        // A folder whose name ends in .key does not count as a signature.
        if (!f.isFolder) haveKey = true;
    }
    if (!haveKey) {
        instructionText =
            std::string("Since you do not have a digital signature in your signature folder, ") +
            "you should carry out Step 1 to generate your signature and then Step 2 " +
            "to submit it to the Signature ID Server. If you only want to use this " +
            "program as a simple ZIP utility, however, you may directly go to Step 3 to create " +
            "ordinary (unsigned) ZIP files. " +
            "If you want to use a signature you have already generated in a different signature "
            "folder, " +
            "you may change your current signature folder by clicking the \"Signature Folder\" "
            "button.";
        // Submitting and adding a notarization need a key; Step 3 is not tied to one because it
        // also makes ordinary ZIP files.
        submitEnabled = false;
        addNotarizationEnabled = false;
        step3Label = "Create\n  ZIP\n Files";
        defaultControl = StepsControl::Generate;
    } else {
        instructionText =
            std::string("Now you have a digital signature in your current signature folder. ") +
            "You can now go to Step 3 to create various signed files. " +
            "It is recomended that you carry out Step 2 to submit your signature " +
            "to the Signature ID Server if you have not done so already. " +
            "If you want to generate a NEW digital signature, you should go through Steps 1 and 2 "
            "for each new signature. " +
            "If you want to use a signature in a different signature folder, " +
            "you may change your current signature folder by clicking the \"Signature Folder\" "
            "button.";
        submitEnabled = true;
        addNotarizationEnabled = true;
        step3Label = "Create\nSigned\n Files";
        defaultControl = StepsControl::Step3;
    }
    // A running generation blocks these three whether or not a key was found, so this must be read
    // after generation_ has changed.
    const bool busy = generating();
    step3Enabled = !busy;
    generateEnabled = !busy;
    exitEnabled = !busy;
    if (changed) changed();
}

void StepsWindow::generatePressed() {
    // Assigning a new object below would destroy a generation that is still running.
    if (generating()) return;
    generation_ = std::make_unique<SignatureGeneration>(ui_, generationSources);
    // The hook is looked up when the call comes, so it may be set or replaced after the generation
    // has started.
    generation_->postStoreNewSignature = [this] {
        if (postStoreNewSignature) postStoreNewSignature();
    };
    generation_->abandoned = [this] { updateStepTexts(); };
    if (generation_->start()) updateStepTexts();
}

void StepsWindow::storeNewSignature() {
    // The request arrives by way of a posted call, so it is ignored when there is no generation or
    // it is not waiting to be stored.
    if (!generation_ || generation_->phase() != SignatureGeneration::Phase::Storing) return;
    // The worker must have ended before its pendingKey and cipherKey are read here.
    generation_->joinWorker();
    GenerationSummary summary;
    bool stored = writeNewSignatureFiles(ui_, settings_, generation_->pendingKey,
                                         generation_->cipherKey, summary);
    // Comes after the last use of the generation's keys and before the summary dialog, which may
    // stay open for long.
    generation_->finish();
    // The order of the tests matters: the summary appears only for stored files, and the
    // submission starts only when the user accepts it and a handler is set.
    if (stored && ui_.runDialog(summary) && startIdServerSubmission) startIdServerSubmission();
    // Looks at the folder again, so a first signature turns on the submit and notarization
    // buttons.
    updateStepTexts();
}

void StepsWindow::signatureFolderPressed() {
    if (changeSignatureFolder(ui_, settings_.SigFolder) == FolderChange::Abandoned) {
        result = StepsResult::Exit;
        return;
    }
    updateStepTexts();
}

void StepsWindow::aboutPressed() { showAbout(ui_); }

void StepsWindow::helpPressed() { ui_.showHelp(kHelpContents); }

void StepsWindow::submitPressed() {
    if (commands_) commands_->submitToIdServer(ui_, settings_);
    updateStepTexts();  // a revocation may have taken the last signature away
}

void StepsWindow::addNotarizationPressed() { addNotarization(ui_, settings_); }

void runWindowLoop(ui::Ui& ui, AppSettings& settings, WindowCommands* commands) {
    for (;;) {
        // A new object each round starts with a fresh result and looks at the folder again when
        // opened. Any result other than Exit or OpenSigningWindow simply shows the steps again.
        StepsWindow steps(ui, settings, commands);
        ui.runDialog(steps);
        if (steps.result == StepsResult::Exit) return;
        if (steps.result == StepsResult::OpenSigningWindow) {
            // Lives only inside this block, so its destructor wipes the cached key before the
            // steps window returns.
            SigningWindow signing(ui, settings, commands);
            ui.runDialog(signing);
        }
    }
}
