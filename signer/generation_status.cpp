/*
 * Drives the pass phrase entry, the abort question and the worker's notices as one state machine
 * on the window thread. A store needs both an accepted pass phrase and a finished computation;
 * they may come in either order, and whichever comes second closes the window and calls
 * requestStore. Cancel leads instead through abortAndWait to abandon. Handlers change the text and
 * state fields first and then call show(), which has the view draw the model again.
 */
#include "signer/generation_status.h"

#include <algorithm>

namespace {

// Overwrites a typed text before it is let go.
void wipeText(std::string& text) {
    // clear() only resets the length, so the characters are overwritten while they still count as
    // part of the string.
    std::fill(text.begin(), text.end(), '*');
    text.clear();
}

}  // namespace

GenerationStatusWindow::~GenerationStatusWindow() { wipeEntries(); }

void GenerationStatusWindow::wipeEntries() {
    wipeText(passPhrase);
    wipeText(firstEntry);
}

void GenerationStatusWindow::open() {
    isOpen = true;
    title = kTitle;
    explanationText = std::string("Digital signature generation requires a large amount of ") +
                      "computation.\n" +
                      "Depending on the speed of your computer, it may take 15 to 30 minutes.\n";
    instructionText =
        std::string("While you are waiting, you may enter a pass phrase below to protect\n") +
        "your signature file. A pass phrase is similar to a password, except\n" +
        "it may contain several words. Using a long pass phrase is more secure\n" +
        "than using a short password.";
    promptText = "Please enter a pass phrase:";
    wipeEntries();
    statusLine = "Signature Generation Status: Working.... Please wait...";
    focus = Focus::PassPhrase;
    passPhraseEnabled = true;
    passStage = PassStage::FirstEntry;
    passAccepted = false;
    computationFinished = false;
    progressHigh = 100;
    progressPosition = 0;
}

void GenerationStatusWindow::okPressed() {
    if (!isOpen) return;
    // The window stays open after acceptance while the worker computes. OK then only wipes the box
    // and never hands over a second pass phrase.
    if (passStage == PassStage::Accepted) {
        wipeText(passPhrase);
        return;
    }
    if (passStage == PassStage::FirstEntry) {
        wipeText(firstEntry);
        firstEntry = passPhrase;
        wipeText(passPhrase);
        promptText = "Please enter your pass phrase again for verification:";
        passStage = PassStage::Verification;
        focus = Focus::PassPhrase;
        show();
        return;
    }
    // The stage goes back to the first entry before the message is shown, so a notice handled
    // while the message is open finds the state already consistent.
    if (passPhrase != firstEntry) {
        wipeEntries();
        passStage = PassStage::FirstEntry;
        promptText = "Please enter your pass phrase:";
        focus = Focus::PassPhrase;
        show();
        ui_.showMessage(ui::message("Pass phrase verification error! Please try again.", "",
                                    ui::Icon::Warning));
        return;
    }
    // The pass phrase is passed by reference to the member, so it must be handed over before
    // wipeEntries overwrites it.
    generation_.acceptPassPhrase(passPhrase);
    wipeEntries();
    passAccepted = true;
    passStage = PassStage::Accepted;
    // The key was ready first, so this OK is the last condition and starts the store. Otherwise
    // computationHasFinished starts it later.
    if (computationFinished) {
        close();
        generation_.requestStore();
        return;
    }
    instructionText = "Pass phrase OK. Please wait for signature generation to complete.";
    promptText = "Pass phrase OK.";
    passPhraseEnabled = false;
    focus = Focus::Ok;
    show();
}

void GenerationStatusWindow::cancelPressed() {
    if (!isOpen || askingAbort_) return;
    // The worker's finish notice can arrive while the question is open; it waits for the answer,
    // so that Yes never stores a key.
    askingAbort_ = true;
    ui::Answer answer = ui_.showMessage(
        ui::message(kAbortQuestion, kAbortTitle, ui::Icon::None, ui::Buttons::YesNo, 1));
    askingAbort_ = false;
    // The flag is copied and cleared before either answer is acted on, so a later question does
    // not inherit it. After No, the held notice is handled now; after Yes it is dropped.
    bool finished = finishedWhileAsking_;
    finishedWhileAsking_ = false;
    if (answer != ui::Answer::Yes) {
        if (finished) computationHasFinished();
        return;
    }
    // The worker must have ended before the window closes and abandon() is called; otherwise it
    // could still be computing a key that is being given up.
    generation_.abortAndWait();
    wipeEntries();
    close();
    generation_.abandon();
}

void GenerationStatusWindow::notice(GenerationNotice n) {
    // Notices are queued, so some can arrive after the window has closed; they are ignored.
    if (!isOpen) return;
    switch (n) {
        case GenerationNotice::ProgressRange: progressHigh = 100; break;
        case GenerationNotice::ProgressStep:
            // The bar stays full rather than starting over when the steps outrun it.
            progressPosition = std::min(progressPosition + 1, progressHigh);
            break;
        case GenerationNotice::ProgressDone: progressPosition = 99; break;
        case GenerationNotice::ComputationFinished:
            if (askingAbort_) {
                finishedWhileAsking_ = true;
                return;
            }
            computationHasFinished();
            return;
    }
    show();
}

void GenerationStatusWindow::computationHasFinished() {
    computationFinished = true;
    // With the pass phrase already accepted nothing is left to ask. Otherwise the window stays
    // open with new texts, passStage is kept, and okPressed requests the store.
    if (passAccepted) {
        close();
        generation_.requestStore();
        return;
    }
    statusLine = "Signature Generation Status: Finished.";
    explanationText.clear();
    instructionText =
        std::string("Signature generation is completed. Please enter a pass phrase bellow\n") +
        "to protect your signature file. A pass phrase is similar to a password,\n" +
        "except it may contain several words. Using a long pass phrase is more\n" +
        "secure than using a short password.";
    title = kFinishedTitle;
    show();
}

void GenerationStatusWindow::close() {
    // Cleared before the view is called, so an OK, Cancel or notice that comes in during closing
    // is turned away by the isOpen checks.
    isOpen = false;
    if (closeWindow) closeWindow();
}
