#include "cli/signed_copy.h"

#include "certs/certificate_list.h"
#include "certs/signer_information.h"
#include "keystore/path_utils.h"
#include "keystore/time_text.h"
#include "platform/files.h"
#include "platform/output_replace.h"
#include "platform/system_info.h"
#include "trailer/digesting_copy.h"
#include "trailer/trailer.h"

namespace {

constexpr const char* kSignerBlockPrefix = "nci";

// The signed file is built beside the output and moved over it only once it is complete, so an
// output that names the input (by any spelling of its path) is never truncated or left damaged.
// A stream output (a pipe, a device) is written into once the file is complete, from a working
// copy in the scratch folder.
std::string workingCopyFor(const std::string& outputPath, const std::string& scratchFolder) {
    const std::string folder = platform::workingFolderFor(outputPath, scratchFolder);
    if (folder.empty()) return "";
    return platform::makeTempFile(folder, "qvn");
}

void discardWorkingCopy(const std::string& working) {
    platform::setFileAttributes(working, platform::kAttributeNormal);
    platform::deleteFile(working);
}

// "%b %d, %Y %H:%M:%S UTC".
std::string utcText(int32_t seconds) {
    std::string text = formatUtcTime(seconds);
    return text.substr(0, text.size() - 3) + "UTC";
}

}  // namespace

const char* const kEmptySignerInformationWarning =
    "WARNING - The signer information is empty: the file is signed without a signer name.\n"
    "Enter it in the main Quorvane File Signer program (the ID entry form).\n";

std::string keyValidityProblem(const SignatureKey& key, int64_t now) {
    if (now >= key.validFrom && now <= key.validTo) return "";
    return "ERROR - The signature is not valid at this time. It is valid from " +
           utcText(key.validFrom) + " to " + utcText(key.validTo) + ".\n";
}

bool notarizedByList(const std::string& listPath, FILE* messages) {
    std::vector<NotaryCertificate> certificates;
    const int read = readCertificateList(listPath, certificates);
    if (read == kListUsable && !certificates.empty()) return true;
    if (read != kListMissing) {
        std::fprintf(messages,
                     "WARNING - Error reading notary certificate:\n%s\nThe file is signed as \"Not "
                     "Notarized\".\n",
                     listPath.c_str());
    }
    return false;
}

std::string scratchFolderOf(const CliSettings& settings) {
    return settings.tempDir.empty() ? platform::tempFolder() : settings.tempDir;
}

std::string writeSignerBlock(const CliSettings& settings) {
    std::string path;
    FILE* file = platform::createScratchFile(scratchFolderOf(settings), kSignerBlockPrefix, path);
    if (file == nullptr) return "";
    if (writeSignerInformation(file, settings.unnotaName, settings.unnotaXInfo,
                               SignerInformationForm::Console) != kSignerInformationWritten) {
        platform::deleteFile(path);
        return "";
    }
    return path;
}

CopyOutcome signCopy(const SignatureKey& key, const SignedCopy& copy,
                     const std::function<uint32_t()>& serialFor, const DigestProgress& progress,
                     int64_t* unprotected, const std::function<bool()>& stop) {
    uint32_t attributes = 0;
    if (!platform::fileExists(copy.inputPath) ||
        !platform::getFileAttributes(copy.inputPath, attributes)) {
        return CopyOutcome::InputMissing;
    }
    if (platform::outputKindOf(copy.outputPath) == platform::OutputKind::Folder) {
        return CopyOutcome::OutputIsFolder;
    }
    platform::FileTimes times;
    if (!platform::getFileTimes(copy.inputPath, times)) times = platform::FileTimes{};

    const std::string working = workingCopyFor(copy.outputPath, copy.scratchFolder);
    if (working.empty()) return CopyOutcome::CannotCreateOutput;
    DigestPrefix copied(copy.textMode);
    platform::OutputCacheDrop oldOutput(copy.outputPath, copy.inputPath);
    if (!copyWithDigest(copy.inputPath, working, copied, copy.textMode ? unprotected : nullptr)) {
        platform::deleteFile(working);
        return CopyOutcome::CannotCreateOutput;
    }
    platform::setFileTimes(working, times);
    // Read-only only once the trailer is appended, or the append could not open the copy; the
    // trailer records the input's attributes all the same.
    const uint32_t writable = attributes & ~platform::kAttributeReadOnly;
    platform::setFileAttributes(working, writable ? writable : platform::kAttributeNormal);
    if (stop && stop()) {
        discardWorkingCopy(working);
        return CopyOutcome::Stopped;
    }

    uint32_t flags = copy.textMode ? TRAILER_TEXT : 0;
    if (copy.notarized) flags |= TRAILER_NOTARIZED;
    TrailerExtras extras;
    extras.recordedName = fileNameOfPath(copy.outputPath);
    extras.prefix = &copied;
    extras.recordedAttributes = attributes;
    const uint32_t serial = serialFor();
    if (appendSignatureTrailer(key, working, copy.certificateFile, copy.timeStamp, serial, flags,
                               TrailerVariant::Console, progress, extras) != kTrailerWritten) {
        discardWorkingCopy(working);
        return CopyOutcome::SigningFailed;
    }
    platform::copyPermissions(copy.inputPath, working);
    platform::setFileAttributes(working, attributes);
    oldOutput.finish();
    if (stop && stop()) {
        discardWorkingCopy(working);
        return CopyOutcome::Stopped;
    }
    const platform::ReplaceResult placed = platform::replaceOutput(working, copy.outputPath, true);
    if (placed != platform::ReplaceResult::Replaced) discardWorkingCopy(working);
    if (placed == platform::ReplaceResult::Replaced ||
        placed == platform::ReplaceResult::Streamed) {
        return CopyOutcome::Signed;
    }
    return placed == platform::ReplaceResult::OutputIsFolder ? CopyOutcome::OutputIsFolder
                                                             : CopyOutcome::CannotCreateOutput;
}
