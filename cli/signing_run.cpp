#include "cli/signing_run.h"

#include <cstdio>

#include "certs/certificate_list.h"
#include "cli/key_unlock.h"
#include "keystore/path_utils.h"
#include "keystore/time_text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/system_info.h"
#include "signing/serial_number.h"
#include "signing/signing_step.h"
#include "trailer/digesting_copy.h"
#include "trailer/trailer.h"

namespace {

constexpr const char* kSignerBlockPrefix = "nci";
constexpr size_t kLongestPath = 4096;

void printCannotCreateOutput() {
    std::printf(
        "Error creating output file. The output directoty \nmay be write protected or the disk "
        "may be full.\n");
}

// Prints the digest's progress on one console line, once per percentage step.
class ConsoleProgress {
  public:
    void operator()(int64_t done, int64_t total) {
        long percent = total > 0 ? static_cast<long>(done * 100 / total) : 100;
        if (percent == shown_) return;
        shown_ = percent;
        std::printf("signing ... %ld%%                    \r", percent);
        std::fflush(stdout);
    }

  private:
    long shown_ = -1;
};

// The signed file is built beside the output and moved over it only once it is complete, so an
// output that names the input (by any spelling of its path) is never truncated or left damaged.
std::string workingCopyFor(const std::string& outputPath) {
    std::string full = platform::fullPath(outputPath, kLongestPath);
    if (full.empty()) return "";
    return platform::makeTempFile(folderOfPath(full), "qvn");
}

// The certificate list beside the key: true when it notarizes. A list that exists but cannot be
// used is named in a warning, so that nobody takes the unnotarized result for a notarized one.
bool notarizedByList(const std::string& listPath) {
    std::vector<NotaryCertificate> certificates;
    const int read = readCertificateList(listPath, certificates);
    if (read == kListUsable && !certificates.empty()) return true;
    if (read != kListMissing) {
        std::printf(
            "WARNING - Error reading notary certificate:\n%s\nThe file is signed as \"Not "
            "Notarized\".\n",
            listPath.c_str());
    }
    return false;
}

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

void discardWorkingCopy(const std::string& working) {
    platform::setFileAttributes(working, platform::kAttributeNormal);
    platform::deleteFile(working);
}

}  // namespace

int runSigning(const SignatureKey& key, const SigningRequest& request,
               const CliSettings& settings) {
    // A trailer row holds the name; a line break in it would end the row early.
    if (request.outputPath.find_first_of("\r\n") != std::string::npos) {
        std::printf("ERROR - The output file name must not contain a line break.\n");
        return kExitCannotRead;
    }
    const std::string listPath = certificateListPathFor(request.keyPath);
    const bool notarized = notarizedByList(listPath);

    uint32_t attributes = 0;
    platform::FileTimes times;
    if (!platform::fileExists(request.inputPath) ||
        !platform::getFileAttributes(request.inputPath, attributes)) {
        std::printf("ERROR - The input file is not found.\n");
        return kExitCannotRead;
    }
    if (!platform::getFileTimes(request.inputPath, times)) times = platform::FileTimes{};

    // Refused before the copy, which may be long; the signing step checks the same.
    const int64_t now = platform::nowSeconds();
    if (!keyValidAt(key, now)) {
        printKeyNotValid(key);
        return kExitSigningFailed;
    }

    const std::string working = workingCopyFor(request.outputPath);
    if (working.empty()) {
        printCannotCreateOutput();
        return kExitCannotRead;
    }
    DigestPrefix copied(request.textMode);
    int64_t unprotected = 0;
    platform::OutputCacheDrop oldOutput(request.outputPath, request.inputPath);
    if (!copyWithDigest(request.inputPath, working, copied,
                        request.textMode ? &unprotected : nullptr)) {
        platform::deleteFile(working);
        printCannotCreateOutput();
        return kExitCannotRead;
    }
    platform::setFileTimes(working, times);
    // Read-only only once the trailer is appended, or the append could not open the copy; the
    // trailer records the input's attributes all the same.
    const uint32_t writable = attributes & ~platform::kAttributeReadOnly;
    platform::setFileAttributes(working, writable ? writable : platform::kAttributeNormal);

    SigningContext context;
    context.key = &key;
    if (notarized) context.certificateList = listPath;
    context.signer.name = settings.unnotaName;
    context.signer.otherInformation = settings.unnotaXInfo;
    context.signer.form = SignerInformationForm::Console;
    context.signer.scratchFolder =
        settings.tempDir.empty() ? platform::tempFolder() : settings.tempDir;
    context.signer.scratchPrefix = kSignerBlockPrefix;
    context.timeStamp = static_cast<uint32_t>(now);
    context.variant = TrailerVariant::Console;
    ConsoleProgress progress;
    context.progress = [&progress](int64_t done, int64_t total) { progress(done, total); };
    SigningMode mode;
    mode.flags = request.textMode ? TRAILER_TEXT : 0;
    mode.extras.recordedName = fileNameOfPath(request.outputPath);
    mode.extras.prefix = &copied;
    mode.extras.recordedAttributes = attributes;

    SerialNumberLease serial;
    context.serialNumber = serial.serial();
    const SigningResult result = signPreparedFile(context, working, mode);
    if (result.outcome != SigningOutcome::Signed) {
        if (result.outcome == SigningOutcome::KeyNotValid) {
            printKeyNotValid(key);
        } else if (result.outcome == SigningOutcome::SignerInformationUnwritable) {
            std::printf(
                "ERROR - The signer information cannot be written to the temporary "
                "folder.\nError Signing file.\n");
        } else {
            std::printf("Error Signing file.\n");
        }
        discardWorkingCopy(working);
        return kExitSigningFailed;
    }
    platform::copyPermissions(request.inputPath, working);
    platform::setFileAttributes(working, attributes);
    oldOutput.finish();
    if (!platform::moveFileReplacing(working, request.outputPath)) {
        discardWorkingCopy(working);
        printCannotCreateOutput();
        return kExitCannotRead;
    }

    std::printf("Signing ..... Finished.                     \r");
    std::printf("\nFile: \"%s\"\n", request.inputPath.c_str());
    // As the trailer holds it: unsigned.
    std::printf("is successfully signed with serial number %lu and output to:\n",
                static_cast<unsigned long>(serial.serial()));
    std::printf("\"%s\"\n", request.outputPath.c_str());
    if (request.textMode) printTextModeNote(unprotected);
    if (!serial.advance()) {
        std::fprintf(stderr, "WARNING - The serial number could not be stored.\n");
    }
    return kExitSigned;
}
