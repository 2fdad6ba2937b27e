// What the signer's windows start that lives beside the signer, in packaging/ and idserver/: the
// program's assembly (app/) supplies it, so that the signer includes neither.
#pragma once

#include "signer/app_settings.h"
#include "ui/ui.h"

class SigningWindow;

class WindowCommands {
  public:
    virtual ~WindowCommands() = default;

    // The signing window's operation buttons; each runs on the window thread and leaves its
    // results in the window's status line, log and serial number.
    virtual void signOther(SigningWindow& window) = 0;
    virtual void createOrdinaryZip(SigningWindow& window) = 0;
    virtual void createSignedZip(SigningWindow& window) = 0;
    virtual void createSelfExtractor(SigningWindow& window) = 0;
    virtual void createSelfInstaller(SigningWindow& window) = 0;

    // The steps window's Submit button: the ID entry dialog with the current signature
    // preselected; the fields submitted go back into the settings.
    virtual void submitToIdServer(ui::Ui& ui, AppSettings& settings) = 0;
};
