/*
 * Appends a signature trailer as text: rows with the name, attributes and times, an optional
 * certificate, a row with the mode and counts, then the signature, the modulus and the validity in
 * hex. The digest covers the file and the rows up to the counts, so these come before signing and
 * their bytes must not change afterwards. With a usable prefix and no progress callback the rows
 * are digested as they are written and the file stays open; otherwise it is closed, read back by
 * fileDigest and reopened. Rows already appended stay in the file when a later step fails or is
 * aborted.
 */
#include "trailer/trailer.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "crypto/byte_order.h"
#include "crypto/signature_scheme.h"
#include "platform/path_utils.h"
#include "platform/files.h"
#include "trailer/trailer_format.h"

namespace {

constexpr size_t kCertificateChunk = 20000;

// Pads to eight upper-case digits, so 0x1F becomes 0000001F.
std::string hex8(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(v));
    return text;
}

bool writeAll(FILE* file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// Rows 1 to 4: the comment start, the file name, attributes and the three times.
std::string headerRows(const std::string& name, uint32_t attributes,
                       const platform::FileTimes& times) {
    std::string rows = trailer_format::kCommentStart;
    rows.append(name).append("\r\n").append(hex8(attributes));
    for (uint64_t t : {times.creation, times.lastAccess, times.lastWrite}) {
        // The low half of each time comes first: 0x01D0ABCD12345678 is written as 12345678
        // 01D0ABCD.
        rows.append(" ").append(hex8(static_cast<uint32_t>(t)));
        rows.append(" ").append(hex8(static_cast<uint32_t>(t >> 32)));
    }
    return rows;
}

// Copies the certificate file, digesting it on the way when digest is given; returns 0 or the
// trailer result, with copied set to the byte count.
int copyCertificate(const std::string& certificateFile, FILE* out, uint32_t& copied,
                    DigestPrefix* digest) {
    FILE* in = platform::openBinaryStream(certificateFile, "rb");
    if (in == nullptr) return kTrailerCannotOpenCertificate;
    std::vector<uint8_t> chunk(kCertificateChunk);
    int result = 0;
    for (;;) {
        size_t n = std::fread(chunk.data(), 1, chunk.size(), in);
        if (n > 0 && std::fwrite(chunk.data(), 1, n, out) != n) {
            result = kTrailerCertificateShortWrite;
            break;
        }
        if (digest != nullptr) digest->add(chunk.data(), n);
        // Adds to what the caller passed in, so copied has to start at 0.
        copied += static_cast<uint32_t>(n);
        // A short read is the end or an error, which ferror tells apart. A certificate of exactly
        // 40000 bytes takes a third read that returns nothing.
        if (n < chunk.size()) {
            if (std::ferror(in)) result = kTrailerCertificateReadError;
            break;
        }
    }
    std::fclose(in);
    return result;
}

bool writeWords(FILE* file, const uint32_t words[trailer_format::kSignatureWords]) {
    using namespace trailer_format;
    for (int i = 0; i < kSignatureWords; ++i) {
        if (std::fprintf(file, "%08lX ", static_cast<unsigned long>(words[i])) < 0) return false;
        if (i % kWordsPerRow == kWordsPerRow - 1 && std::fprintf(file, "\r\n") < 0) return false;
    }
    return true;
}

}  // namespace

int appendSignatureTrailer(const SignatureKey& key, const std::string& path,
                           const std::string& certificateFile, uint32_t timeStamp,
                           uint32_t serialNumber, uint32_t flags, TrailerVariant variant,
                           const DigestProgress& progress, const TrailerExtras& extras) {
    if (path.empty()) return kTrailerNoFile;
    uint32_t attributes = 0;
    if (!platform::getFileAttributes(path, attributes)) return kTrailerNoFile;
    // A recorded value replaces the one just read, but the file itself must still exist and be
    // readable for its attributes.
    if (extras.recordedAttributes) attributes = *extras.recordedAttributes;
    platform::FileTimes times;
    // Taken before the file is opened for appending, as the writes below change its last write
    // time. Times that cannot be read do not stop the signing.
    if (!platform::getFileTimes(path, times)) times = platform::FileTimes{};
    if (extras.recordedTimes) times = *extras.recordedTimes;

    const bool textMode = (flags & TRAILER_TEXT) != 0;
    // With the digest of the file before the trailer at hand and no progress to show, the rows are
    // digested as they are written and the file is opened once; otherwise the digest reads the
    // file back, reporting as it goes.
    std::optional<DigestPrefix> digest;
    if (extras.prefix != nullptr && extras.prefix->textMode() == textMode && !progress) {
        // A copy, so the caller's prefix still ends where the file ended before the trailer.
        digest = *extras.prefix;
    }
    FILE* file = platform::openBinaryStream(path, "ab");
    if (file == nullptr) return kTrailerCannotAppend;
    // Each row before the signature goes through here or copyCertificate, which keeps the running
    // digest equal to the bytes in the file.
    const auto put = [&](const std::string& text) {
        if (digest) digest->add(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return writeAll(file, text);
    };
    if (!put(headerRows(extras.recordedName.empty() ? fileNameOfPath(path) : extras.recordedName,
                        attributes, times))) {
        std::fclose(file);
        return kTrailerHeaderShortWrite;
    }
    const bool withCertificate = !certificateFile.empty() || extras.certificateBytes != nullptr;
    using namespace trailer_format;
    // The notarized flag has an effect only when there is a certificate.
    const char certLetter = !withCertificate              ? kNoCertificate
                            : (flags & TRAILER_NOTARIZED) ? kNotarized
                                                          : kSignerInformation;
    if (!put(std::string("\r\n") + kCertBlockTag + certLetter + "\r\n")) {
        std::fclose(file);
        return kTrailerHeaderShortWrite;
    }
    // Counts the bytes between the certificate row and the signature block tag: the certificate
    // and, for the windowed variant, its extra row. A certificate of 1200 bytes without that row
    // is recorded as 000004B0.
    uint32_t between = 0;
    // Bytes in memory win over certificateFile when both are given.
    if (extras.certificateBytes != nullptr) {
        if (!put(*extras.certificateBytes)) {
            std::fclose(file);
            return kTrailerCertificateShortWrite;
        }
        between = static_cast<uint32_t>(extras.certificateBytes->size());
    } else if (withCertificate) {
        int copied = copyCertificate(certificateFile, file, between, digest ? &*digest : nullptr);
        if (copied != 0) {
            std::fclose(file);
            return copied;
        }
    }
    std::string rows;
    if (variant == TrailerVariant::Windowed) {
        rows = kWindowedRow;
        between += static_cast<uint32_t>(rows.size());
    }
    rows += kSigBlockTag;
    // Text takes precedence when the text and executable flags are both set, in line with
    // textMode, which chose how the digest is made.
    rows += textMode ? kTextMode : (flags & TRAILER_EXECUTABLE) ? kExecutableMode : kBinaryMode;
    char counts[40];
    std::snprintf(counts, sizeof counts, " %04X %04X %08lX ", kBlockBytes, kBlockBytes,
                  static_cast<unsigned long>(between));
    rows += counts;
    bool written = put(rows);

    uint8_t block[kMessageBlockBytes];
    if (digest) {
        // The rows reach the file before the signature is made, as when it is closed here.
        if (std::fflush(file) != 0) written = false;
        if (!written) {
            std::fclose(file);
            return kTrailerHeaderShortWrite;
        }
        digest->finish(block);
    } else {
        // A close that fails may have lost buffered rows.
        if (std::fclose(file) != 0) written = false;
        if (!written) return kTrailerHeaderShortWrite;
        file = nullptr;
        // Opens the file by path, which is why the rows had to be closed first. A prefix of the
        // same mode saves reading what it covers, so only the bytes after it, these rows included,
        // are read.
        int64_t digested = fileDigest(path, block, textMode, progress, extras.prefix);
        if (digested == kDigestAborted) return kTrailerAborted;
        if (digested < 0) return kTrailerNoFile;
    }
    // The digest fills bytes 0 to 15 and these four words bytes 16 to 31, so the signature also
    // binds the validity, the time stamp and the serial number.
    putBigEndian(block + 16, static_cast<uint32_t>(key.validFrom));
    putBigEndian(block + 20, static_cast<uint32_t>(key.validTo));
    putBigEndian(block + 24, timeStamp);
    putBigEndian(block + 28, serialNumber);
    uint32_t signature[32];
    // The trailer speaks its own codes: whatever the primitive's reason, no signature came out.
    if (signMessage(key, kMessageBlockBytes, block, signature, extras.signatureHooks) != kSignOk) {
        // Still open only when the rows were digested as they were written.
        if (file != nullptr) std::fclose(file);
        return kTrailerSigningRefused;
    }

    if (file == nullptr) file = platform::openBinaryStream(path, "ab");
    if (file == nullptr) return kTrailerCannotAppend;
    // This line end comes after the digest was taken, so it is not part of the signed bytes. The
    // chain stops at the first failed write, and the file is still flushed and closed below.
    bool ok = std::fprintf(file, "\r\n") >= 0 && writeWords(file, signature) &&
              writeWords(file, key.modulus) &&
              std::fprintf(file, "%08lX ",
                           static_cast<unsigned long>(static_cast<uint32_t>(key.validFrom))) >= 0 &&
              std::fprintf(file, "%08lX%s",
                           static_cast<unsigned long>(static_cast<uint32_t>(key.validTo)),
                           kCommentEnd) >= 0;
    // The writes above may only have filled the buffer, so a full disk can show up first in the
    // flush or the close; either one turns the result into a short write.
    if (std::fflush(file) != 0) ok = false;
    if (std::fclose(file) != 0) ok = false;
    return ok ? kTrailerWritten : kTrailerSignatureShortWrite;
}
