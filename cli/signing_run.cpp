#include "cli/signing_run.h"

#include <cstdio>

#include "certs/certificate_list.h"
#include "certs/signer_information.h"
#include "cli/key_unlock.h"
#include "keystore/path_utils.h"
#include "keystore/time_text.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/output_replace.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/system_info.h"
#include "trailer/digesting_copy.h"
#include "trailer/trailer.h"

namespace {

constexpr const char* kSignerBlockPrefix = "nci";

void printCannotCreateOutput(const std::string& output) {
    std::printf(
        "Error creating output file. The output directoty \nmay be write protected or the disk "
        "may be full.\n");
    std::printf("Output file: \"%s\"\n", output.c_str());
}

// Prints the digest's progress on one console line, once per percentage step; nothing when the
// output is redirected, where a line that rewrites itself is only noise.
class ConsoleProgress {
  public:
    void operator()(int64_t done, int64_t total) {
        if (!shown_to_console_) return;
        long percent = total > 0 ? static_cast<long>(done * 100 / total) : 100;
        if (percent == shown_) return;
        shown_ = percent;
        std::printf("signing ... %ld%%                    \r", percent);
        std::fflush(stdout);
    }

  private:
    bool shown_to_console_ = platform::standardOutputIsConsole();
    long shown_ = -1;
};

// The signed file is built beside the output and moved over it only once it is complete, so an
// output that names the input (by any spelling of its path) is never truncated or left damaged.
// A stream output (a pipe, a device) is written into once the file is complete, from a working
// copy in the scratch folder.
std::string workingCopyFor(const std::string& outputPath, const std::string& scratchFolder) {
    const std::string folder = platform::workingFolderFor(outputPath, scratchFolder);
    if (folder.empty()) return "";
    return platform::makeTempFile(folder, "qvn");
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

// "%b %d, %Y %H:%M:%S UTC".
std::string utcText(int32_t seconds) {
    std::string text = formatUtcTime(seconds);
    return text.substr(0, text.size() - 3) + "UTC";
}

std::string scratchFolderOf(const CliSettings& settings) {
    return settings.tempDir.empty() ? platform::tempFolder() : settings.tempDir;
}

// Writes the signer information block to a scratch file of its own; "" when it cannot be written.
std::string writeSignerBlock(const CliSettings& settings) {
    const std::string folder = scratchFolderOf(settings);
    std::string path;
    FILE* file = platform::createScratchFile(folder, kSignerBlockPrefix, path);
    if (file == nullptr) return "";
    if (writeSignerInformation(file, settings.unnotaName, settings.unnotaXInfo,
                               SignerInformationForm::Console) != kSignerInformationWritten) {
        platform::deleteFile(path);
        return "";
    }
    return path;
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
        std::printf("Input file: \"%s\"\n", request.inputPath.c_str());
        return kExitCannotRead;
    }
    if (platform::outputKindOf(request.outputPath) == platform::OutputKind::Folder) {
        printCannotCreateOutput(request.outputPath);
        std::printf("The output names a folder, not a file.\n");
        return kExitCannotRead;
    }
    if (!platform::getFileTimes(request.inputPath, times)) times = platform::FileTimes{};

    // A time stamp outside the key's validity makes a file that no verifier accepts.
    const int64_t now = platform::nowSeconds();
    if (now < key.validFrom || now > key.validTo) {
        std::printf("ERROR - The signature is not valid at this time. It is valid from %s to %s.\n",
                    utcText(key.validFrom).c_str(), utcText(key.validTo).c_str());
        std::printf("Error Signing file.\n");
        return kExitSigningFailed;
    }
    const uint32_t timeStamp = static_cast<uint32_t>(now);

    const std::string working = workingCopyFor(request.outputPath, scratchFolderOf(settings));
    if (working.empty()) {
        printCannotCreateOutput(request.outputPath);
        return kExitCannotRead;
    }
    DigestPrefix copied(request.textMode);
    int64_t unprotected = 0;
    platform::OutputCacheDrop oldOutput(request.outputPath, request.inputPath);
    if (!copyWithDigest(request.inputPath, working, copied,
                        request.textMode ? &unprotected : nullptr)) {
        platform::deleteFile(working);
        printCannotCreateOutput(request.outputPath);
        return kExitCannotRead;
    }
    platform::setFileTimes(working, times);
    // Read-only only once the trailer is appended, or the append could not open the copy; the
    // trailer records the input's attributes all the same.
    const uint32_t writable = attributes & ~platform::kAttributeReadOnly;
    platform::setFileAttributes(working, writable ? writable : platform::kAttributeNormal);

    uint32_t flags = request.textMode ? TRAILER_TEXT : 0;
    if (notarized) flags |= TRAILER_NOTARIZED;

    std::string certificateFile;
    std::string signerBlock;
    if (notarized) {
        certificateFile = listPath;
    } else {
        if (settings.unnotaName.empty() && settings.unnotaXInfo.empty()) {
            std::fprintf(stderr,
                         "WARNING - The signer information is empty: the file is signed without "
                         "a signer name.\nEnter it in the main Quorvane File Signer program "
                         "(the ID entry form).\n");
        }
        signerBlock = writeSignerBlock(settings);
        if (signerBlock.empty()) {
            std::printf(
                "ERROR - The signer information cannot be written to the temporary "
                "folder.\nError Signing file.\n");
            discardWorkingCopy(working);
            return kExitSigningFailed;
        }
        certificateFile = signerBlock;
    }
    // The serial is read, signed and advanced under one lock, so that two runs at once never sign
    // with the same number.
    platform::SettingsLock serialLock;
    const int32_t serial = readSerialNumber();
    ConsoleProgress progress;
    TrailerExtras extras;
    extras.recordedName = fileNameOfPath(request.outputPath);
    extras.prefix = &copied;
    extras.recordedAttributes = attributes;
    int result = appendSignatureTrailer(
        key, working, certificateFile, timeStamp, static_cast<uint32_t>(serial), flags,
        TrailerVariant::Console,
        [&progress](int64_t done, int64_t total) { progress(done, total); }, extras);
    if (!signerBlock.empty()) platform::deleteFile(signerBlock);

    if (result != kTrailerWritten) {
        std::printf("Error Signing file.\n");
        discardWorkingCopy(working);
        return kExitSigningFailed;
    }
    platform::copyPermissions(request.inputPath, working);
    platform::setFileAttributes(working, attributes);
    oldOutput.finish();
    const platform::ReplaceResult placed =
        platform::replaceOutput(working, request.outputPath, true);
    if (placed != platform::ReplaceResult::Replaced) discardWorkingCopy(working);
    if (placed == platform::ReplaceResult::Failed ||
        placed == platform::ReplaceResult::OutputIsFolder) {
        printCannotCreateOutput(request.outputPath);
        return kExitCannotRead;
    }

    std::printf("Signing ..... Finished.                     \r");
    std::printf("\nFile: \"%s\"\n", request.inputPath.c_str());
    // As the trailer holds it: unsigned.
    std::printf("is successfully signed with serial number %lu and output to:\n",
                static_cast<unsigned long>(static_cast<uint32_t>(serial)));
    std::printf("\"%s\"\n", request.outputPath.c_str());
    if (request.textMode) printTextModeNote(unprotected);
    // Wraps like the stored 32-bit value.
    if (!writeSerialNumber(static_cast<int32_t>(static_cast<uint32_t>(serial) + 1u))) {
        std::fprintf(stderr, "WARNING - The serial number could not be stored.\n");
    }
    return kExitSigned;
}
