// The views of the windowed signer: each renders its model and forwards the user's actions.
#pragma once

#include "ui/win32/win32_ui.h"

// The windowed signer's Ui: the Win32 one plus its own pass-phrase dialog.
class SignerUi : public ui::win32::Win32Ui {
  public:
    SignerUi(std::string programName, std::string helpFile);
    bool askPassPhrase(const std::string& prompt, std::string& passPhrase) override;
};

// Registers the view of every dialog model the windowed signer shows.
void registerSignerViews(ui::win32::Win32Ui& ui);
