/*
 * Takes an unlocked key and one request through to an exit code, with the messages for the user.
 * Cheap checks come first, then signCopy does the work and its outcome is turned into a message
 * and a code. The serial number is obtained by a callback in the middle of signCopy, yet its lease
 * belongs to runSigning, which advances it only after the signed file is in place. File trouble
 * ends with kExitCannotRead, key and signing trouble with kExitSigningFailed.
 */
#include "cli/signing_run.h"

#include <cstdio>

#include <optional>

#include "certs/certificate_list.h"
#include "cli/key_unlock.h"
#include "cli/signed_copy.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/output_replace.h"
#include "platform/settings.h"
#include "platform/system_info.h"
#include "signing/serial_number.h"
#include "signing/signing_step.h"

namespace {

void printCannotCreateOutput(const std::string& output) {
    std::printf(
        "Error creating output file. The output directoty \nmay be write protected or the disk "
        "may be full.\n");
    std::printf("Output file: \"%s\"\n", output.c_str());
}

void printInputNotFound(const std::string& input) {
    std::printf("ERROR - The input file is not found.\n");
    std::printf("Input file: \"%s\"\n", input.c_str());
}

void printOutputIsFolder(const std::string& output) {
    printCannotCreateOutput(output);
    std::printf("The output names a folder, not a file.\n");
}

// Prints the digest's progress on one console line, once per percentage step; nothing when the
// output is redirected, where a line that rewrites itself is only noise.
class ConsoleProgress {
  public:
    void operator()(int64_t done, int64_t total) {
        if (!shown_to_console_) return;
        // Whole percentages, rounded down: 1 of 3 gives 33. A total of zero counts as finished,
        // which also avoids dividing by it.
        long percent = total > 0 ? static_cast<long>(done * 100 / total) : 100;
        if (percent == shown_) return;
        shown_ = percent;
        // The carriage return lets the next text overwrite this line, and the blanks cover what is
        // left of a longer one. With no line end, the flush is needed to make it appear.
        std::printf("signing ... %ld%%                    \r", percent);
        std::fflush(stdout);
    }

  private:
    bool shown_to_console_ = platform::standardOutputIsConsole();
    // No real percentage, so that a first report of 0% differs from it and is printed.
    long shown_ = -1;
};

void printKeyNotValid(const SignatureKey& key) {
    std::printf("ERROR - %s\nError Signing file.\n", keyNotValidText(key).c_str());
}

// Bytes that a text-mode signature leaves unprotected besides blanks and line ends.
void printTextModeNote(int64_t unprotected) {
    if (unprotected <= 0) return;
    std::printf(
        "Note: %lld byte(s) of the file are neither printable ASCII nor blanks or line "
        "ends.\nA text-mode signature does not protect them; sign without -t (binary "
        "mode) to protect them.\n",
        static_cast<long long>(unprotected));
}

}  // namespace

int runSigning(const SignatureKey& key, const SigningRequest& request,
               const CliSettings& settings) {
    // A trailer row holds the name; a line break in it would end the row early.
    if (request.outputPath.find_first_of("\r\n") != std::string::npos) {
        std::printf("ERROR - The output file name must not contain a line break.\n");
        return kExitCannotRead;
    }
    // Built ahead of the file checks, so a warning about the certificate list can appear even when
    // the input turns out to be missing.
    SigningContext context = consoleSigningContext(key, request.keyPath, settings, stdout);

    // signCopy repeats this test and the folder test, since the files can change in between; here
    // they put a plain file error ahead of the key check.
    if (!platform::fileExists(request.inputPath)) {
        printInputNotFound(request.inputPath);
        return kExitCannotRead;
    }
    if (platform::outputKindOf(request.outputPath) == platform::OutputKind::Folder) {
        printOutputIsFolder(request.outputPath);
        return kExitCannotRead;
    }

    // Refused before the copy, which may be long; the signing step checks the same.
    const int64_t now = request.now();
    if (!keyValidAt(key, now)) {
        printKeyNotValid(key);
        return kExitSigningFailed;
    }
    // The very time that was checked becomes the time stamp, so a key that expires during a long
    // copy does not make the two disagree.
    context.timeStamp = static_cast<uint32_t>(now);
    context.signatureHooks = request.signatureHooks;
    // A name or other information alone is enough to avoid the warning, and so is a notarizing
    // list. The signing goes on either way.
    if (context.certificateList.empty() && settings.unnotaName.empty() &&
        settings.unnotaXInfo.empty()) {
        std::fprintf(stderr, "%s", kEmptySignerInformationWarning);
    }
    ConsoleProgress progress;
    // Captured by reference, so that copies of the context share one record of the last percentage
    // shown; progress must therefore outlive signCopy.
    context.progress = [&progress](int64_t done, int64_t total) { progress(done, total); };

    SignedCopy copy;
    copy.inputPath = request.inputPath;
    copy.outputPath = request.outputPath;
    copy.scratchFolder = scratchFolderOf(settings);
    copy.textMode = request.textMode;
    // The serial is read, signed and advanced under one lock, so that two runs at once never sign
    // with the same number.
    std::optional<SerialNumberLease> serial;
    const auto serialFor = [&serial] {
        serial.emplace();
        return serial->serial();
    };
    int64_t unprotected = 0;
    // The failing outcomes return before advance() is reached, so they do not use up the serial
    // number.
    switch (signCopy(context, copy, serialFor, &unprotected)) {
        // signCopy calls serialFor before it can report Signed, so the lease is certain to exist
        // in the code below.
        case CopyOutcome::Signed: break;
        case CopyOutcome::InputMissing:
            printInputNotFound(request.inputPath);
            return kExitCannotRead;
        case CopyOutcome::OutputIsFolder:
            printOutputIsFolder(request.outputPath);
            return kExitCannotRead;
        case CopyOutcome::CannotCreateOutput:
            printCannotCreateOutput(request.outputPath);
            return kExitCannotRead;
        case CopyOutcome::KeyNotValid: printKeyNotValid(key); return kExitSigningFailed;
        case CopyOutcome::SignerInformationUnwritable:
            std::printf(
                "ERROR - The signer information cannot be written to the temporary "
                "folder.\nError Signing file.\n");
            return kExitSigningFailed;
        case CopyOutcome::SigningFailed:
        // No stop function is passed, so Stopped is not expected here and shares the general
        // message.
        case CopyOutcome::Stopped: std::printf("Error Signing file.\n"); return kExitSigningFailed;
    }

    // Padded with blanks to cover the last progress line, which ended without a line break.
    std::printf("Signing ..... Finished.                     \r");
    std::printf("\nFile: \"%s\"\n", request.inputPath.c_str());
    // As the trailer holds it: unsigned.
    std::printf("is successfully signed with serial number %lu and output to:\n",
                static_cast<unsigned long>(serial->serial()));
    std::printf("\"%s\"\n", request.outputPath.c_str());
    if (request.textMode) printTextModeNote(unprotected);
    // The signed file is already in place, so a failure here is only a warning and the exit code
    // still says signed.
    if (!serial->advance()) {
        std::fprintf(stderr, "WARNING - The serial number could not be stored.\n");
    }
    return kExitSigned;
}
