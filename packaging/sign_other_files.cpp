#include "packaging/sign_other_files.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "crypto/wipe.h"
#include "platform/path_utils.h"
#include "packaging/text_mode_exts.h"
#include "packaging/window_signing.h"
#include "platform/files.h"
#include "platform/output_replace.h"
#include "platform/system_info.h"
#include "packaging/packaging_context.h"
#include "trailer/digesting_copy.h"
#include "trailer/file_digest.h"
#include "trailer/trailer.h"

namespace {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

constexpr const char* kSaveTitle = "Save Signed File As...";
constexpr WindowSigningTexts kSigningTexts = {"Error Creating Signing file", "Error Signing file."};

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

bool samePath(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// The window's status line and log in one step.
void report(const PackagingContext& w, const std::string& status, const std::string& logText) {
    w.statusText = status;
    w.messagesText += logText;
}

std::optional<std::string> chooseInput(const PackagingContext& w) {
    ui::FileDialogRequest request;
    request.title = "Open File to be Signed";
    request.filters = {{"All Files (*.*)", "*.*"}};
    request.initialFolder = w.settings.DefSignDir;
    request.mustExist = true;
    ui::FileDialogResult result;
    if (!w.ui.chooseOpenFile(request, result) || result.paths.empty()) {
        return std::nullopt;
    }
    return result.paths.front();
}

struct OutputChoice {
    std::string path;
    bool textMode = false;
};

// The save dialog and its loop: a missing extension is completed under the first filter, and an
// existing output is replaced only after Yes.
std::optional<OutputChoice> chooseOutput(const PackagingContext& w, const std::string& input) {
    ui::Ui& ui = w.ui;
    const std::string ext = extensionOf(input);
    ui::FileDialogRequest request;
    request.title = kSaveTitle;
    request.filters = {{"(*." + ext + ")", "*." + ext}, {"All Files (*.*)", "*.*"}};
    request.initialFolder = w.settings.DefSignOutDir;
    request.mustExist = false;  // the questions below are the only overwrite prompts
    request.checkBoxText = "Sign File in Text Mode";
    request.checkBoxState = isTextModeExtension(w.settings.TextModeExts, ext);
    request.helpTopic = kHelpSignedFileSave;
    for (;;) {
        ui::FileDialogResult result;
        if (!ui.chooseSaveFile(request, result) || result.paths.empty()) return std::nullopt;
        std::string output = result.paths.front();
        request.checkBoxState = result.checkBoxState;
        if (result.filterIndex == 0 && extensionOf(output).empty() && !ext.empty()) {
            output += "." + ext;
        }
        request.fileName = output;
        if (platform::fileExists(output)) {
            std::string text =
                samePath(output, input)
                    ? output + "\nis specified as both the input file and the output file.\n" +
                          "Do you want to overwrite the original input file?"
                    : output + "\nFile already exists. Do you want to overwrite it?";
            if (ui.showMessage(message(text, kSaveTitle, Icon::Warning, Buttons::YesNo, 1)) !=
                Answer::Yes) {
                continue;
            }
        }
        return OutputChoice{output, result.checkBoxState};
    }
}

// Writes the signed working copy to the output: a regular file first under a name of its own beside
// it, then in the output's place, so that a failed copy leaves an existing output as it was; a
// stream (a pipe, a device) is written into as it stands.
bool writeOutput(const std::string& working, const std::string& output,
                 const platform::FileTimes& times, uint32_t attributes) {
    const platform::ReplaceResult placed = platform::replaceOutput(working, output, false, &times);
    if (placed == platform::ReplaceResult::Replaced)
        platform::setFileAttributes(output, attributes);
    return placed == platform::ReplaceResult::Replaced ||
           placed == platform::ReplaceResult::Streamed;
}

void removeScratch(const std::string& path) {
    if (path.empty()) return;
    platform::setFileAttributes(path, platform::kAttributeNormal);
    platform::deleteFile(path);
}

// Sign Other Files from the unlocked key on: everything but the dialogs.
void signChosenFile(const PackagingContext& w, const SignatureKey& key, const std::string& input,
                    const OutputChoice& choice) {
    ui::Ui& ui = w.ui;
    const PackagingSettings& s = w.settings;
    report(w, "Start signing..", "Start signing..");
    w.enableControls(false);

    // Refused before the copy, which may be long; the signing step checks the same.
    if (!keyValidAt(key, w.now())) {
        showKeyNotValid(w, key, kSigningTexts);
        w.enableControls(true);
        return;
    }

    WindowProgress progress(w);

    // The working copy has a name of its own in the work folder; the trailer records the input's.
    // The input is read once: the copy digests it on the way, and the trailer goes on from there.
    uint32_t attributes = 0;
    platform::FileTimes times;
    const std::string working = platform::makeTempFile(s.workFolder, "qvn");
    DigestPrefix digested(choice.textMode);
    CopyResult copy = CopyResult::Failed;
    if (!working.empty() && platform::getFileAttributes(input, attributes) &&
        platform::getFileTimes(input, times)) {
        copy = copyWithDigest(input, working, digested, progress.callback());
    }
    if (copy == CopyResult::Aborted) {
        progress.close();
        report(w, "Operation Aborted!", "\r\nOperation Aborted!\r\n");
        removeScratch(working);
        w.checking = false;
        w.enableControls(true);
        return;
    }
    bool copied = copy == CopyResult::Copied;
    if (copied) {
        // Read-only only once the trailer is appended, or the append could not open the copy.
        uint32_t writable = attributes & ~platform::kAttributeReadOnly;
        copied =
            platform::setFileTimes(working, times) &&
            platform::setFileAttributes(working, writable ? writable : platform::kAttributeNormal);
    }
    if (!copied) {
        progress.close();
        w.checking = false;
        removeScratch(working);
        ui.showMessage(message(
            "Error creating output file. The temporary directoty may not exist or the disk may "
            "be full.",
            "Error Creating Output File", Icon::Warning));
        w.enableControls(true);
        return;
    }

    SigningMode mode;
    mode.flags = choice.textMode ? TRAILER_TEXT : 0;
    mode.extras.recordedName = fileNameOfPath(input);
    mode.extras.recordedAttributes = attributes;
    mode.extras.recordedTimes = times;
    mode.extras.prefix = &digested;
    const WindowSigningResult result =
        signForWindow(w, key, working, mode, currentCertificateList(w), kSigningTexts, progress,
                      [&](const std::string& signedPath) {
                          return writeOutput(signedPath, choice.path, times, attributes);
                      });
    switch (result.outcome) {
        case WindowSigningOutcome::Aborted:
            report(w, "Operation Aborted!", "\r\nOperation Aborted!\r\n");
            break;
        case WindowSigningOutcome::Refused: break;
        case WindowSigningOutcome::Delivered:
            report(w, "File is successfully signed.",
                   "\r\nFile: " + input + " is successfully signed and output to:\r\n" +
                       choice.path + "\r\n" + signedSerialLine(result));
            break;
        case WindowSigningOutcome::NotDelivered:
            ui.showMessage(
                message("Error Writing Output File!", "Error Writing Output File", Icon::Warning));
            report(w, "Error Writing Output File!", "Error Writing Output File!");
            break;
    }
    removeScratch(working);
    w.checking = false;
    w.enableControls(true);
}

}  // namespace

std::string extensionOf(const std::string& path) {
    std::string name = fileNameOfPath(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

void signOtherFiles(const PackagingContext& w) {
    w.enableControls(false);
    SignatureKey key;
    if (!w.unlockKey(key)) return;  // it has enabled the controls again
    const PackagingSettings& s = w.settings;
    std::optional<std::string> input = chooseInput(w);
    std::optional<OutputChoice> output;
    if (input) {
        s.DefSignDir = folderOfPath(*input);
        output = chooseOutput(w, *input);
    }
    if (!output) {
        secureWipe(&key, sizeof key);
        w.enableControls(true);
        return;
    }
    const std::string ext = extensionOf(*input);
    if (output->textMode) {
        addTextModeExtension(s.TextModeExts, ext);
    } else {
        removeTextModeExtension(s.TextModeExts, ext);
    }
    s.DefSignOutDir = folderOfPath(output->path);
    signChosenFile(w, key, *input, *output);
    secureWipe(&key, sizeof key);
}
