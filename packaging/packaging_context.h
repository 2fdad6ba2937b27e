// What the signing window's operations use of the window, and no more: the user, the settings
// they read and write, the texts they show, the busy and abort state, and the current key. The
// caller fills it in with its own fields; the operations read and write through it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "certs/notary_certificate.h"
#include "crypto/signature_scheme.h"
#include "ui/ui.h"

// The stored settings the operations take, by the names they are stored under.
struct PackagingSettings {
    const std::string& homeFolder;  // the stubs lie here
    const std::string& workFolder;  // scratch files
    const std::string& DefZIPKeyFile;
    const std::string& UnnotaName;
    const std::string& UnnotaXinfo;
    const std::string& DefYourname;
    std::string& DefZIPDir;
    std::string& DefSZIPDir;
    std::string& DefSignDir;
    std::string& DefSignOutDir;
    const std::string& DefZIPCurDir;
    std::string& TextModeExts;
    int32_t& SerialNumber;
};

struct PackagingContext {
    ui::Ui& ui;
    PackagingSettings settings;

    // The window's texts: the file list and its option, which the ZIP operations read, and the
    // log, status line and serial-number field, which every operation writes.
    const std::string& filesText;
    const bool& recurse;
    std::string& messagesText;
    std::string& statusText;
    std::string& serialText;
    // Called when texts changed so the window can show them.
    const std::function<void()>& changed;
    // Enables or disables the window's controls while an operation runs.
    std::function<void(bool)> enableControls;
    // The progress bar in the status line's area (range 0 to 100), gone when released.
    const std::function<std::unique_ptr<ui::Progress>()>& showStatusProgress;

    // The current signature: its ID, whether it is notarized (cleared when its certificates cannot
    // be copied), its certificates, and its private key unlocked on demand (false after a failure
    // or Cancel, with the controls enabled again).
    const std::string& signatureId;
    bool& signatureNotarized;
    const std::vector<NotaryCertificate>& certificates;
    std::function<bool(SignatureKey&)> unlockKey;

    // Busy and abort state, which the window's Exit and background click consult.
    bool& zipping;
    bool& checking;
    bool& abortRequested;
    std::function<void()>& abortZip;
    std::function<void()>& abortCheck;

    // The clock of the time stamps (seconds since 1970, UTC) and what the signings add to the
    // arithmetic.
    const std::function<int64_t()>& now;
    const SignatureHooks& signatureHooks;
};
