// Both operations run the same steps and differ only in their texts, their stub and their
// options dialog, which Kind gathers.
#include "packaging/self_extractor.h"

#include "platform/path_utils.h"
#include "packaging/self_extractor_options.h"
#include "packaging/setup_program_check.h"
#include "packaging/stubbed_archive.h"
#include "packaging/window_signing.h"
#include "platform/files.h"
#include "platform/system_info.h"

namespace {

// Once the log is longer than kLogLimit, logPackagingMessage cuts it at the first LF at or after
// kLogKeepFrom. Dropping a large piece at once means the cut is not repeated for each new line.
constexpr size_t kLogLimit = 32000;
constexpr size_t kLogKeepFrom = 10000;

// The two constants below fill this by position, so a new field needs its value at the same place
// in both of them.
struct Kind {
    const char* stubFile;
    const char* openTitle;
    const char* saveTitle;
    const char* makingLog;
    const char* buildError;
    const char* buildErrorTitle;
    const char* signingLog;
    const char* signError;
    const char* signErrorTitle;
    const char* successStatus;
    const char* successLog;
    bool runsSetupProgram;  // option text 2 names a program inside the archive
};

const Kind kSelfExtractor = {
    "sfx.bin",
    "Open the ZIP file you want to make into a self-extractor",
    "Save the signed self-extractor as...",
    "Making the self-extractor....\r\n",
    "Error creating self-extractor. The installation may be incomplete or the disk for the "
    "temporary folder may be full.",
    "Error Creating Self-Extractor",
    "Start signing self-extractor....\r\n",
    "Error Signing Self-Extractor.",
    "Error Creating Signing Self-Extractor",
    "The self-extractor is successfully created and signed.",
    "\r\nis successfully made into a signed self-extractor named:\r\n",
    false,
};

const Kind kSelfInstaller = {
    "sfi.bin",
    "Open the ZIP file you want to make into a self-installer",
    "Save the signed self-installer as...",
    "Making the self-installer....\r\n",
    "Error creating self-installer. The installation may be incomplete or the disk for the "
    "temporary folder may be full.",
    "Error Creating Self-Installer",
    "Start signing self-installer....\r\n",
    "Error Signing Self-Installer.",
    "Error Creating Signing Self-Installer",
    "The self-installer is successfully created and signed.",
    "\r\nis successfully made into a signed self-installer named:\r\n",
    true,
};

// The callback may be empty, and calling an empty std::function throws.
void notify(const PackagingContext& window) {
    if (window.changed) window.changed();
}

void warn(const PackagingContext& window, const std::string& text, const std::string& title) {
    window.ui.showMessage(ui::message(text, title, ui::Icon::Warning));
}

// The path with its last three characters replaced (".zip" gives ".exe").
std::string withLastThree(const std::string& path, const std::string& replacement) {
    // The size test keeps the unsigned subtraction from wrapping on a path shorter than three
    // characters, which gives the replacement alone.
    return path.substr(0, path.size() < 3 ? 0 : path.size() - 3) + replacement;
}

// The signer's name as text 5: the subject of the last certificate of a notarized signature,
// otherwise the name the user gave; cut to what a length byte holds.
std::string signerName(const PackagingContext& window) {
    // The certificate list is tested as well as the flag, since back() on an empty vector is
    // undefined; without certificates the user's own name is used.
    std::string name = window.signatureNotarized && !window.certificates.empty()
                           ? window.certificates.back().issuedTo
                           : window.settings.DefYourname;
    return name.substr(0, kMaxOptionTextBytes);
}

// A setup program that the archive does not hold could never start: says so in the log and asks
// whether to go on. False when the user says No (the default).
bool setupProgramAccepted(const PackagingContext& window, const std::string& zipPath,
                          const std::string& program) {
    // Only a definite Missing leads to the question. An empty program name or any other result of
    // the check goes on without asking.
    if (program.empty() || checkSetupProgram(zipPath, program) != SetupProgramCheck::Missing)
        return true;
    logPackagingMessage(
        window, "Warning: the ZIP file does not hold the setup program " + program + ".\r\n");
    ui::Answer a = window.ui.showMessage(ui::message(
        "The ZIP file:\n" + zipPath + "\ndoes not hold the setup program:\n" + program +
            "\n\nThe self-installer will not be able to start it. Do you want to make the "
            "self-installer anyway?",
        "Setup Program Not in the Archive", ui::Icon::Warning, ui::Buttons::YesNo, 1));
    // Any answer other than Yes stops the operation.
    return a == ui::Answer::Yes;
}

// Asks for the options of the kind; fills flags and texts. False on Cancel.
template <typename Options>
bool askOptions(const PackagingContext& window, uint8_t& flags, std::vector<std::string>& texts) {
    // The dialog type is the template parameter, so both kinds share this function and make can
    // take either instance as a plain function pointer.
    Options options;
    if (!window.ui.runDialog(options)) return false;
    // Must come before flags() and texts(): it trims the fields, and the installer's flags depend
    // on which of them are empty. A setup program of two blanks becomes "" and so sets no setup
    // flag.
    options.accept();
    flags = options.flags();
    auto all = options.texts(window.signatureId, signerName(window));
    // The option types return arrays of their own fixed sizes; the vector gives make one type for
    // both.
    texts.assign(all.begin(), all.end());
    return true;
}

// Runs one operation from unlocking the key to the final report. The controls are disabled at the
// start, so every return on the way must leave them enabled again.
void make(const PackagingContext& window, const Kind& kind,
          bool (*options)(const PackagingContext&, uint8_t&, std::vector<std::string>&)) {
    const PackagingSettings& settings = window.settings;
    ui::Ui& ui = window.ui;
    window.enableControls(false);
    SignatureKey key{};
    // No enableControls(true) is needed here, because unlockKey has already done it when it
    // returns false.
    if (!window.unlockKey(key)) return;
    // Wipes the private key on every return from here on, including the cancelled dialogs. It
    // holds a reference, so it must stay declared after key.
    struct KeyWipe {
        SignatureKey& key;
        ~KeyWipe() { wipeSignatureKey(key); }
    } keyWipe{key};

    ui::FileDialogRequest open;
    open.title = kind.openTitle;
    open.filters = {{"ZIP files (*.zip)", "*.zip"}};
    open.mustExist = true;
    open.initialFolder = settings.DefSignDir;
    ui::FileDialogResult opened;
    if (!ui.chooseOpenFile(open, opened) || opened.paths.empty()) {
        window.enableControls(true);
        return;
    }
    const std::string zipPath = opened.paths.front();
    // Remembered at once through the reference to the setting, so the folder is kept even if a
    // later dialog is cancelled.
    settings.DefSignDir = folderOfPath(zipPath);

    ui::FileDialogRequest save;
    save.title = kind.saveTitle;
    save.filters = {{"Self Extractor (*.exe)", "*.exe"}};
    save.defaultExtension = "exe";
    // Suggests the archive's own name, for example data.exe for data.zip.
    save.fileName = withLastThree(zipPath, "exe");
    save.mustExist = true;  // asks before replacing
    save.initialFolder = settings.DefSignOutDir;
    ui::FileDialogResult saved;
    if (!ui.chooseSaveFile(save, saved) || saved.paths.empty()) {
        window.enableControls(true);
        return;
    }
    const std::string outputPath = saved.paths.front();
    settings.DefSignOutDir = folderOfPath(outputPath);

    uint8_t flags = 0;
    std::vector<std::string> texts;
    if (!options(window, flags, texts)) {
        window.enableControls(true);
        return;
    }

    // The old log is cleared only after all dialogs have been accepted, so a Cancel leaves it on
    // display.
    window.messagesText.clear();
    notify(window);
    logPackagingMessage(window, kind.makingLog);
    // texts[1] is the setup program here, already trimmed by askOptions.
    if (kind.runsSetupProgram && !setupProgramAccepted(window, zipPath, texts[1])) {
        window.enableControls(true);
        return;
    }
    // The archive is put together and signed in the work folder. The chosen output name is written
    // only by the copy callback below.
    const std::string workFile = settings.workFolder + selfExtractorWorkName(zipPath);
    if (!BuildStubbedArchive(settings.homeFolder + kind.stubFile, flags,
                             static_cast<int>(texts.size()), texts.data(), zipPath, workFile)) {
        warn(window, kind.buildError, kind.buildErrorTitle);
        window.enableControls(true);
        return;
    }

    logPackagingMessage(window, kind.signingLog);
    // An abort confirmed while the trailer is written stops the digest at its next piece.
    if (!window.abortCheck) window.abortCheck = [] { signAbortRequested = 1; };
    WindowProgress progress(window);
    SigningMode mode;
    mode.flags = TRAILER_EXECUTABLE;
    const WindowSigningTexts signingTexts = {kind.signErrorTitle, kind.signError};
    const WindowSigningResult result =
        signForWindow(window, key, workFile, mode, currentCertificateList(window), signingTexts,
                      progress, [&](const std::string& signedPath) {
                          // The result of this copy is the callback's answer, separate from the
                          // success of the signing itself.
                          return platform::copyFile(signedPath, outputPath, true);
                      });
    switch (result.outcome) {
        // In this and the following cases logPackagingMessage also sets the status line to its
        // whole text, so a shorter status has to be assigned after the log call.
        case WindowSigningOutcome::Aborted:
            logPackagingMessage(window, "\r\nOperation Aborted!\r\n");
            window.statusText = "Operation Aborted!";
            break;
        // Nothing is added here; the texts for a signing error were handed to signForWindow above.
        case WindowSigningOutcome::Refused: break;
        case WindowSigningOutcome::Delivered:
            logPackagingMessage(window, "\r\nFile: " + zipPath + kind.successLog + outputPath +
                                            "\r\n" + signedSerialLine(result));
            window.statusText = kind.successStatus;
            break;
        case WindowSigningOutcome::NotDelivered:
            warn(window, "Error Writing Output File!", "Error Writing Output File");
            logPackagingMessage(window, "Error Writing Output File!");
            break;
    }
    // The work file is scratch in every outcome, also when signing failed halfway.
    platform::deleteFile(workFile);
    window.enableControls(true);
    window.checking = false;
    // Needed because the status line may have changed after the last log call, which was the last
    // to notify the window.
    notify(window);
}

}  // namespace

std::string selfExtractorWorkName(const std::string& zipPath) {
    // The folder is removed first, so a dot in a folder name cannot be taken for the extension.
    // "a.b.zip" gives "a.b.exe", and "data" gives "data.exe".
    std::string name = fileNameOfPath(zipPath);
    size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".exe";
}

void logPackagingMessage(const PackagingContext& window, const std::string& text) {
    // Lets the window handle its waiting messages during a long operation. Their handlers may run
    // before this text is added to the log.
    window.ui.dispatchWaitingMessages();
    std::string normalised;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A lone LF or a lone CR becomes CR LF, while an existing pair fails both tests and is
        // copied as it is: "a\nb\r\n" becomes "a\r\nb\r\n".
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) {
            normalised += "\r\n";
        } else if (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            normalised += "\r\n";
        } else {
            normalised += c;
        }
    }
    // The status line gets the text as passed in, without the changed line ends.
    window.statusText = text;
    window.messagesText += normalised;
    if (window.messagesText.size() > kLogLimit) {
        size_t lf = window.messagesText.find('\n', kLogKeepFrom);
        // With 32,010 characters and an LF at index 10,020, the first 10,021 are dropped and
        // 21,989 remain, starting at a line start. If no LF follows index 10,000, the whole log is
        // emptied.
        window.messagesText.erase(0, lf == std::string::npos ? window.messagesText.size() : lf + 1);
    }
    notify(window);
}

void MakeSelfExtractor(const PackagingContext& window) {
    make(window, kSelfExtractor, askOptions<SelfExtractorOptions>);
}

void MakeSelfInstaller(const PackagingContext& window) {
    make(window, kSelfInstaller, askOptions<SelfInstallerOptions>);
}
