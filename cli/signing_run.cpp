#include "cli/signing_run.h"

#include <cstdio>

#include "certs/certificate_list.h"
#include "certs/signer_information.h"
#include "cli/key_unlock.h"
#include "keystore/path_utils.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "trailer/digesting_copy.h"
#include "trailer/trailer.h"

namespace {

constexpr const char* kSignerBlockName = "XYL1223.nci";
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

}  // namespace

int runSigning(const SignatureKey& key, const SigningRequest& request,
               const CliSettings& settings) {
    const std::string listPath = certificateListPathFor(request.keyPath);
    const bool notarized = certificateListNotarizes(listPath);

    uint32_t attributes = 0;
    platform::FileTimes times;
    if (!platform::fileExists(request.inputPath) ||
        !platform::getFileAttributes(request.inputPath, attributes)) {
        std::printf("ERROR - The input file is not found.\n");
        return kExitCannotRead;
    }
    if (!platform::getFileTimes(request.inputPath, times)) times = platform::FileTimes{};

    const std::string working = workingCopyFor(request.outputPath);
    if (working.empty()) {
        printCannotCreateOutput();
        return kExitCannotRead;
    }
    DigestPrefix copied(request.textMode);
    if (!copyWithDigest(request.inputPath, working, copied)) {
        platform::deleteFile(working);
        printCannotCreateOutput();
        return kExitCannotRead;
    }
    platform::setFileTimes(working, times);
    platform::setFileAttributes(working, attributes);

    uint32_t flags = request.textMode ? TRAILER_TEXT : 0;
    if (notarized) flags |= TRAILER_NOTARIZED;
    const uint32_t timeStamp = static_cast<uint32_t>(platform::nowSeconds());
    const int32_t serial = readSerialNumber();

    std::string certificateFile;
    std::string signerBlock;
    if (notarized) {
        certificateFile = listPath;
    } else {
        signerBlock = settings.tempDir + kSignerBlockName;
        if (writeSignerInformation(signerBlock, settings.unnotaName, settings.unnotaXInfo,
                                   SignerInformationForm::Console) == kSignerInformationWritten) {
            certificateFile = signerBlock;
        }
    }
    ConsoleProgress progress;
    TrailerExtras extras;
    extras.recordedName = fileNameOfPath(request.outputPath);
    extras.prefix = &copied;
    int result = appendSignatureTrailer(
        key, working, certificateFile, timeStamp, static_cast<uint32_t>(serial), flags,
        TrailerVariant::Console,
        [&progress](int64_t done, int64_t total) { progress(done, total); }, extras);
    if (!signerBlock.empty()) platform::deleteFile(signerBlock);

    if (result != kTrailerWritten) {
        std::printf("Error Signing file.\n");
        platform::setFileAttributes(working, platform::kAttributeNormal);
        platform::deleteFile(working);
        return kExitSigningFailed;
    }
    if (!platform::moveFileReplacing(working, request.outputPath)) {
        platform::setFileAttributes(working, platform::kAttributeNormal);
        platform::deleteFile(working);
        printCannotCreateOutput();
        return kExitCannotRead;
    }

    std::printf("Signing ..... Finished.                     \r");
    std::printf("\nFile: \"%s\"\n", request.inputPath.c_str());
    std::printf("is successfully signed with serial number %ld and output to:\n",
                static_cast<long>(serial));
    std::printf("\"%s\"\n", request.outputPath.c_str());
    // Wraps like the stored 32-bit value; an unwritable store leaves it as it was, silently.
    writeSerialNumber(static_cast<int32_t>(static_cast<uint32_t>(serial) + 1u));
    return kExitSigned;
}
