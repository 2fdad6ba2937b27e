// The signing step as the signing window's operations run it: the progress bar, the serial number
// taken and advanced under the settings lock, the refusals in the words every operation shares,
// and the signed file handed to the operation's own delivery.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "crypto/signature_key.h"
#include "signing/signing_step.h"
#include "ui/ui.h"

struct PackagingContext;

// The operation's own error texts: the title of every refusal and its signing error.
struct WindowSigningTexts {
    const char* errorTitle;
    const char* signError;
};

enum class WindowSigningOutcome {
    Delivered,     // signed, delivered, and the serial number advanced
    NotDelivered,  // signed, but delivery failed; the operation reports it
    Aborted,       // the operation logs it
    Refused,       // a message has been shown
};

struct WindowSigningResult {
    WindowSigningOutcome outcome = WindowSigningOutcome::Refused;
    uint32_t serialNumber = 0;  // the one signed with
    uint32_t timeStamp = 0;
};

// The progress bar in the status line's area while it lives (range 0 to 100), fed by the digest,
// which also keeps the window answering (and so hears an abort).
class WindowProgress {
  public:
    explicit WindowProgress(const PackagingContext& window);
    ~WindowProgress();
    WindowProgress(const WindowProgress&) = delete;
    WindowProgress& operator=(const WindowProgress&) = delete;

    void operator()(int64_t done, int64_t total);
    DigestProgress callback() {
        return [this](int64_t done, int64_t total) { (*this)(done, total); };
    }
    void close();

  private:
    const PackagingContext& window_;
    std::unique_ptr<ui::Progress> bar_;
    int shown_ = -1;
};

// Puts the signed file at its destination; false when it could not.
using SignedFileDelivery = std::function<bool(const std::string& signedPath)>;

// The certificate list of the window's current signature: "" unless it is notarized.
std::string currentCertificateList(const PackagingContext& window);

// Signs the prepared file at path with the unlocked key, at the current time, with the stored
// serial number (the window's when none is stored) and certificateList ("" for the signer
// information, with a warning line in the log when it holds no name), the progress shown until the
// trailer is written; then delivers it and, once
// delivered, stores the next serial number.
WindowSigningResult signForWindow(const PackagingContext& window, const SignatureKey& key,
                                  const std::string& path, const SigningMode& mode,
                                  const std::string& certificateList,
                                  const WindowSigningTexts& texts, WindowProgress& progress,
                                  const SignedFileDelivery& deliver);

// Shows the refusal of a key outside its validity, as signForWindow does.
void showKeyNotValid(const PackagingContext& window, const SignatureKey& key,
                     const WindowSigningTexts& texts);

// "Serial Number: <serial>    Time Stamp: <time stamp in UTC>\r\n", the end of every success log.
std::string signedSerialLine(const WindowSigningResult& result);
