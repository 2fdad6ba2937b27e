/*
 * Signs one prepared file: checks the key's validity, settles where the certificate block comes
 * from, and has appendSignatureTrailer write the trailer. The block comes from memory if
 * holdCertificateBlock filled it beforehand, else from the certificate list, else from a scratch
 * file that lives as long as its SignerBlockFile. Whether the signature counts as notarized
 * depends on certificateList alone, whichever source is used.
 */
#include "signing/signing_step.h"

#include <cstdio>

#include "platform/time_text.h"
#include "platform/files.h"

namespace {

// "%b %d, %Y %H:%M:%S UTC".
std::string utcValidityText(int32_t seconds) {
    // The zone name, taken to be the last three characters, is swapped for UTC.
    std::string text = formatUtcTime(seconds);
    return text.substr(0, text.size() - 3) + "UTC";
}

// The signer information's block for the time of one signing; gone with the object.
class SignerBlockFile {
  public:
    explicit SignerBlockFile(const SignerStatement& signer) {
        FILE* file = platform::createScratchFile(signer.scratchFolder, signer.scratchPrefix, path_);
        if (file == nullptr) {
            // An empty path tells the destructor that there is nothing to delete. When only the
            // writing fails, the path stays and the partial file is still removed.
            path_.clear();
            return;
        }
        // The stream is closed in every case.
        written_ = writeSignerInformation(file, signer.name, signer.otherInformation,
                                          signer.form) == kSignerInformationWritten;
    }
    ~SignerBlockFile() {
        if (path_.empty()) return;
        // Windows refuses to delete a read-only file, so the attributes are reset first.
        platform::setFileAttributes(path_, platform::kAttributeNormal);
        platform::deleteFile(path_);
    }
    // A copy would delete the same file a second time, perhaps while the other object still needs
    // it.
    SignerBlockFile(const SignerBlockFile&) = delete;
    SignerBlockFile& operator=(const SignerBlockFile&) = delete;

    bool written() const { return written_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool written_ = false;
};

// Codes other than written and aborted count as Failed; the raw code is kept for the caller's
// message.
SigningResult outcomeOf(int trailerResult) {
    SigningResult result;
    result.trailerResult = trailerResult;
    result.outcome = trailerResult == kTrailerWritten   ? SigningOutcome::Signed
                     : trailerResult == kTrailerAborted ? SigningOutcome::Aborted
                                                        : SigningOutcome::Failed;
    return result;
}

}  // namespace

bool holdCertificateBlock(SigningContext& context) {
    if (context.certificateList.empty()) {
        context.certificateBlock = signerInformationBlock(
            context.signer.name, context.signer.otherInformation, context.signer.form);
        return true;
    }
    FILE* list = std::fopen(context.certificateList.c_str(), "rb");
    if (list == nullptr) return false;
    std::string bytes;
    char chunk[4096];
    // A list of 10000 bytes arrives as 4096, 4096 and 1808. A return of 0 means end or error
    // alike, so ferror has to be asked before the stream is closed.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, list)) > 0;) bytes.append(chunk, n);
    const bool read = std::ferror(list) == 0;
    std::fclose(list);
    // An empty list is refused because an empty certificateBlock means that none is held.
    if (!read || bytes.empty()) return false;
    context.certificateBlock = std::move(bytes);
    return true;
}

// Both ends belong to the period. The 64-bit time keeps an unsigned time stamp above 2147483647
// positive in the comparison.
bool keyValidAt(const SignatureKey& key, int64_t time) {
    return time >= key.validFrom && time <= key.validTo;
}

std::string keyNotValidText(const SignatureKey& key) {
    return "The signature is not valid at this time. It is valid from " +
           utcValidityText(key.validFrom) + " to " + utcValidityText(key.validTo) + ".";
}

SigningResult signPreparedFile(const SigningContext& context, const std::string& path,
                               const SigningMode& mode) {
    const SignatureKey& key = *context.key;
    // kTrailerWritten is only a filler here, as the trailer writer was not called; callers must go
    // by the outcome.
    if (!keyValidAt(key, context.timeStamp)) return {SigningOutcome::KeyNotValid, kTrailerWritten};

    uint32_t flags = mode.flags;
    TrailerExtras extras = mode.extras;
    // Set on a copy of the mode's extras, so the context's hooks replace whatever hooks the mode
    // brought.
    extras.signatureHooks = context.signatureHooks;
    if (!context.certificateBlock.empty()) {
        // The list's name must stay in the context after its bytes are held, since the flag is
        // derived from it.
        if (!context.certificateList.empty()) flags |= TRAILER_NOTARIZED;
        extras.certificateBytes = &context.certificateBlock;
        return outcomeOf(appendSignatureTrailer(key, path, "", context.timeStamp,
                                                context.serialNumber, flags, context.variant,
                                                context.progress, extras));
    }
    if (!context.certificateList.empty()) {
        flags |= TRAILER_NOTARIZED;
        return outcomeOf(appendSignatureTrailer(key, path, context.certificateList,
                                                context.timeStamp, context.serialNumber, flags,
                                                context.variant, context.progress, extras));
    }
    // An unnotarized signature never goes out without its signer information.
    SignerBlockFile block(context.signer);
    if (!block.written()) return {SigningOutcome::SignerInformationUnwritable, kTrailerWritten};
    // The block object outlives this call, so its file exists while the trailer is written and is
    // deleted on return.
    return outcomeOf(appendSignatureTrailer(key, path, block.path(), context.timeStamp,
                                            context.serialNumber, flags, context.variant,
                                            context.progress, extras));
}
