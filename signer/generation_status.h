// The generation status window: modeless, open while the worker computes the key; it takes the
// pass phrase twice and offers to abort.
#pragma once

#include <functional>
#include <string>

#include "ui/ui.h"

// What the status window asks of the generation it shows; the generation implements it.
class GenerationControl {
  public:
    virtual void acceptPassPhrase(const std::string& passPhrase) = 0;
    virtual void requestStore() = 0;
    // Stops the worker and waits until it has finished.
    virtual void abortAndWait() = 0;
    virtual void abandon() = 0;

  protected:
    ~GenerationControl() = default;
};

// What the worker posts to the status window. Posting only queues the notice; the window thread
// handles it with GenerationStatusWindow::notice.
enum class GenerationNotice : int {
    ProgressRange = 1,        // the bar's range becomes 0 ... 100 with step 1
    ProgressStep = 2,         // the bar advances by one step
    ProgressDone = 3,         // the bar goes to 99
    ComputationFinished = 4,  // the key is complete
};

class GenerationStatusWindow : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "GenerationStatus";
    static constexpr const char* kTitle = "Generating Digital Signature......Please wait....";
    static constexpr const char* kFinishedTitle =
        "Signature Generation Finished. Please enter a pass phrase.";
    static constexpr const char* kAbortQuestion =
        "I am still busy generating a new digital signature. Do you want to abort?";
    static constexpr const char* kAbortTitle = "Abort the Signature Generation Process?";
    enum class Focus { PassPhrase, Ok };
    enum class PassStage { FirstEntry, Verification, Accepted };

    GenerationStatusWindow(ui::Ui& ui, GenerationControl& generation)
        : ui_(ui), generation_(generation) {}
    ~GenerationStatusWindow() override;
    const char* dialogKind() const override { return kKind; }

    // The opening texts and state; the window is open from here until it closes.
    void open();
    // OK with the box's text in passPhrase (the view wipes its own copy).
    void okPressed();
    // Cancel, Escape or the close box: asks, and on Yes stops the worker and abandons the key.
    void cancelPressed();
    // A notice from the worker has arrived on the window thread.
    void notice(GenerationNotice notice);

    bool isOpen = false;
    std::string title;
    std::string explanationText;
    std::string instructionText;
    std::string passPhrase;
    std::string statusLine;
    std::string promptText;
    std::string firstEntry;
    PassStage passStage = PassStage::FirstEntry;
    bool passAccepted = false;
    bool computationFinished = false;
    bool passPhraseEnabled = true;
    Focus focus = Focus::PassPhrase;  // OK is always the default button
    int progressHigh = 100;           // the range starts at 0
    int progressPosition = 0;

    // Set by the view: shows the model again, and closes the window.
    std::function<void()> changed;
    std::function<void()> closeWindow;
    // Set by the view before the worker starts and left in place until the worker has ended:
    // queues a notice for this window from the worker thread without waiting for it, and must
    // stay harmless once the window has closed.
    std::function<void(GenerationNotice)> postNotice;

  private:
    void computationHasFinished();
    void close();
    void wipeEntries();
    void show() const {
        if (changed) changed();
    }

    ui::Ui& ui_;
    GenerationControl& generation_;
    bool askingAbort_ = false;
    bool finishedWhileAsking_ = false;
};
