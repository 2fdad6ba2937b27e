// What both stubs' dialogs share: keeping the window alive during long steps, the progress bar
// and the status line.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "stubs/stub_zip.h"

// Lets waiting window messages through, the dialog's own among them.
void pumpMessages(HWND dialog);

// Progress of an extraction on a dialog's bar and status line; silent runs pass no dialog.
class DialogProgress : public ExtractObserver {
  public:
    DialogProgress(HWND dialog, int bar, bool askBeforeReplacing)
        : dialog_(dialog), bar_(bar), ask_(askBeforeReplacing) {}
    ReplaceAnswer askReplace(const char* path) override;
    void progress(uint64_t done, uint64_t total) override;

  private:
    HWND dialog_;
    int bar_;
    bool ask_;
    int shown_ = -1;
};

// Turns a typed folder into a full one ending with a backslash. False when it is empty or too long.
bool fullFolder(const char* typed, char (&folder)[MAX_PATH]);
