/*
 * Signs a prepared working file in place for the signing window and passes it to the caller's
 * deliver function. signForWindow fills the signing context from the window's settings, signs,
 * closes the progress bar and delivers, and it stores the next serial number only after a
 * successful delivery. It shows the messages for an invalid key and for signing errors itself,
 * while an abort, a delivery and a failed delivery are left for the caller to report.
 * WindowProgress sets window.checking, and the caller has to clear it when the command ends.
 */
#include "packaging/window_signing.h"

#include "certs/certificate_list.h"
#include "platform/time_text.h"
#include "platform/system_info.h"
#include "packaging/packaging_context.h"
#include "signing/serial_number.h"

namespace {

constexpr char kSignerBlockPrefix[] = "XYL";
constexpr char kEmptySignerWarning[] =
    "WARNING - The signer information is empty: the signature names no signer.\r\n";

void warn(const PackagingContext& window, const std::string& text,
          const WindowSigningTexts& texts) {
    window.ui.showMessage(ui::message(text, texts.errorTitle, ui::Icon::Warning));
}

}  // namespace

WindowProgress::WindowProgress(const PackagingContext& window) : window_(window) {
    window.checking = true;
    // The bar is optional: the hook may be unset or return none, and progress calls then still
    // dispatch messages.
    if (window.showStatusProgress) bar_ = window.showStatusProgress();
    if (bar_) bar_->setRange(0, 100);
}

WindowProgress::~WindowProgress() = default;

// Signing runs on the window's own thread, so waiting messages are dispatched on each call to keep
// the window responding.
void WindowProgress::operator()(int64_t done, int64_t total) {
    window_.ui.dispatchWaitingMessages();
    // A total of 0 counts as finished instead of dividing by zero; 50 of 200 bytes give 25.
    int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    if (bar_ && percent != shown_) bar_->setPosition(percent);
    shown_ = percent;
}

void WindowProgress::close() { bar_.reset(); }

// An empty path stands for a signature without certificates, and signForWindow tests for it before
// its warning about an empty signer name.
std::string currentCertificateList(const PackagingContext& window) {
    return window.signatureNotarized ? certificateListPathFor(window.settings.DefZIPKeyFile)
                                     : std::string();
}

void showKeyNotValid(const PackagingContext& window, const SignatureKey& key,
                     const WindowSigningTexts& texts) {
    warn(window, keyNotValidText(key), texts);
}

std::string signedSerialLine(const WindowSigningResult& result) {
    return "Serial Number: " + std::to_string(result.serialNumber) +
           "    Time Stamp: " + formatUtcTime(static_cast<int32_t>(result.timeStamp)) + "\r\n";
}

WindowSigningResult signForWindow(const PackagingContext& window, const SignatureKey& key,
                                  const std::string& path, const SigningMode& mode,
                                  const std::string& certificateList,
                                  const WindowSigningTexts& texts, WindowProgress& progress,
                                  const SignedFileDelivery& deliver) {
    const PackagingSettings& settings = window.settings;

    SigningContext context;
    context.key = &key;
    context.certificateList = certificateList;
    context.signer.name = settings.UnnotaName;
    context.signer.otherInformation = settings.UnnotaXinfo;
    context.signer.form = SignerInformationForm::Windowed;
    context.signer.scratchFolder = settings.workFolder;
    context.signer.scratchPrefix = kSignerBlockPrefix;
    // Read once, so that the validity test, the signature and the serial line all use the same
    // time.
    context.timeStamp = static_cast<uint32_t>(window.now());
    context.signatureHooks = window.signatureHooks;
    context.variant = TrailerVariant::Windowed;
    context.progress = progress.callback();

    // A signature without certificates is only as good as the name it states.
    if (certificateList.empty() && keyValidAt(key, context.timeStamp) &&
        settings.UnnotaName.find_first_not_of(" \t\r\n") == std::string::npos) {
        // A name of nothing but blanks counts as empty. With an invalid key the warning is left
        // out, as no signature will be made.
        window.messagesText += kEmptySignerWarning;
        if (window.changed) window.changed();
    }

    SerialNumberLease serial(settings.SerialNumber);
    context.serialNumber = serial.serial();
    WindowSigningResult result;
    result.serialNumber = context.serialNumber;
    result.timeStamp = context.timeStamp;
    const SigningResult signedFile = signPreparedFile(context, path, mode);
    // The bar goes before a message box can open or the delivery starts.
    progress.close();

    switch (signedFile.outcome) {
        case SigningOutcome::Signed: break;
        case SigningOutcome::Aborted: result.outcome = WindowSigningOutcome::Aborted; return result;
        // Here and in the two error cases below, the outcome keeps its initial value, and the user
        // has already been told why.
        case SigningOutcome::KeyNotValid: showKeyNotValid(window, key, texts); return result;
        case SigningOutcome::SignerInformationUnwritable:
            warn(window,
                 std::string("The signer information cannot be written to the temporary "
                             "folder.\n") +
                     texts.signError,
                 texts);
            return result;
        case SigningOutcome::Failed: warn(window, texts.signError, texts); return result;
    }
    // On a failed delivery the function returns before settings.SerialNumber is assigned, so the
    // number is not used up in the settings.
    if (!deliver(path)) {
        result.outcome = WindowSigningOutcome::NotDelivered;
        return result;
    }
    // Stored at once, so a console signer run meanwhile goes on from here.
    serial.advance();
    settings.SerialNumber = serial.next();
    // The cast shows the number as unsigned 32 bits, so a large one does not appear negative.
    window.serialText = std::to_string(static_cast<uint32_t>(settings.SerialNumber));
    result.outcome = WindowSigningOutcome::Delivered;
    return result;
}
