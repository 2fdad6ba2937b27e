#include "cli/signed_copy.h"

#include "certs/certificate_list.h"
#include "platform/path_utils.h"
#include "platform/files.h"
#include "platform/output_replace.h"
#include "platform/system_info.h"
#include "trailer/digesting_copy.h"

namespace {

constexpr const char* kSignerBlockPrefix = "nci";

// The signed file is built beside the output and moved over it only once it is complete, so an
// output that names the input (by any spelling of its path) is never truncated or left damaged.
// A stream output (a pipe, a device) is written into once the file is complete, from a working
// copy in the scratch folder.
// The new file is opened once, for the copy.
FILE* createWorkingCopy(const std::string& outputPath, const std::string& scratchFolder,
                        std::string& working) {
    const std::string folder = platform::workingFolderFor(outputPath, scratchFolder);
    if (folder.empty()) return nullptr;
    return platform::createScratchFile(folder, "qvn", working);
}

void discardWorkingCopy(const std::string& working) {
    platform::setFileAttributes(working, platform::kAttributeNormal);
    platform::deleteFile(working);
}

// True when the certificate list at listPath notarizes. A list that exists but cannot be used is
// named in a warning, so that nobody takes the unnotarized result for a notarized one.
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

}  // namespace

const char* const kEmptySignerInformationWarning =
    "WARNING - The signer information is empty: the file is signed without a signer name.\n"
    "Enter it in the main Quorvane File Signer program (the ID entry form).\n";

std::string scratchFolderOf(const CliSettings& settings) {
    return settings.tempDir.empty() ? platform::tempFolder() : settings.tempDir;
}

SigningContext consoleSigningContext(const SignatureKey& key, const std::string& keyPath,
                                     const CliSettings& settings, FILE* messages) {
    SigningContext context;
    context.key = &key;
    const std::string listPath = certificateListPathFor(keyPath);
    if (notarizedByList(listPath, messages)) context.certificateList = listPath;
    context.signer.name = settings.unnotaName;
    context.signer.otherInformation = settings.unnotaXInfo;
    context.signer.form = SignerInformationForm::Console;
    context.signer.scratchFolder = scratchFolderOf(settings);
    context.signer.scratchPrefix = kSignerBlockPrefix;
    context.variant = TrailerVariant::Console;
    return context;
}

CopyOutcome signCopy(const SigningContext& context, const SignedCopy& copy,
                     const std::function<uint32_t()>& serialFor, int64_t* unprotected,
                     const std::function<bool()>& stop) {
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

    std::string working;
    FILE* workingCopy = createWorkingCopy(copy.outputPath, copy.scratchFolder, working);
    if (workingCopy == nullptr) return CopyOutcome::CannotCreateOutput;
    DigestPrefix copied(copy.textMode);
    platform::OutputCacheDrop oldOutput(copy.outputPath, copy.inputPath);
    // The times go on through the copy's own handle; its attributes only once the trailer is
    // appended (read-only ones would keep the append out), and the trailer records the input's.
    if (!copyWithDigest(copy.inputPath, workingCopy, copied, copy.textMode ? unprotected : nullptr,
                        &times)) {
        platform::deleteFile(working);
        return CopyOutcome::CannotCreateOutput;
    }
    if (stop && stop()) {
        discardWorkingCopy(working);
        return CopyOutcome::Stopped;
    }

    SigningMode mode;
    mode.flags = copy.textMode ? TRAILER_TEXT : 0;
    mode.extras.recordedName = fileNameOfPath(copy.outputPath);
    mode.extras.prefix = &copied;
    mode.extras.recordedAttributes = attributes;
    mode.extras.recordedTimes = times;
    SigningContext signing = context;
    signing.serialNumber = serialFor();
    const SigningResult signed_ = signPreparedFile(signing, working, mode);
    if (signed_.outcome != SigningOutcome::Signed) {
        discardWorkingCopy(working);
        return signed_.outcome == SigningOutcome::KeyNotValid ? CopyOutcome::KeyNotValid
               : signed_.outcome == SigningOutcome::SignerInformationUnwritable
                   ? CopyOutcome::SignerInformationUnwritable
                   : CopyOutcome::SigningFailed;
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
