// The signature trailer appended to signed files: one HTML comment holding the file's name,
// attributes and times, the certificate information, and a signature over everything before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "crypto/signature_key.h"
#include "crypto/signature_scheme.h"
#include "platform/files.h"
#include "trailer/file_digest.h"

// Flag bits; no others are defined.
inline constexpr uint32_t TRAILER_NOTARIZED = 0x1;  // with a certificate file: CertBlock C, not U
inline constexpr uint32_t TRAILER_TEXT = 0x80;      // text-mode digest, SigBlock T
inline constexpr uint32_t TRAILER_EXECUTABLE = 0x100;  // SigBlock X instead of B, unless text mode

// The windowed signer writes a "==SC:xxxxx" row after the certificate bytes; the console signer
// does not.
enum class TrailerVariant { Windowed, Console };

// Results of appendSignatureTrailer.
inline constexpr int kTrailerWritten = 0;
inline constexpr int kTrailerSigningRefused = -1;  // the signing primitive gave no signature
inline constexpr int kTrailerCannotOpenCertificate = -3;
inline constexpr int kTrailerCertificateReadError = -4;
inline constexpr int kTrailerCannotAppend = -5;      // either time the file is opened to append
inline constexpr int kTrailerHeaderShortWrite = -6;  // rows 1 to 9
inline constexpr int kTrailerCertificateShortWrite = -10;
inline constexpr int kTrailerNoFile = -11;  // no path, no attributes, or the digest failed
inline constexpr int kTrailerSignatureShortWrite = -12;  // rows from the signature on
inline constexpr int kTrailerAborted = 600;

// What a caller signing a working copy may add.
struct TrailerExtras {
    // The name for the file-name row; empty: the last component of path (a working copy may
    // stand in for a file of another name).
    std::string recordedName;
    // The digest state of the file as it was before the trailer, when the caller took it while
    // writing the file; saves reading it a second time.
    const DigestPrefix* prefix = nullptr;
    // The attributes for the attribute row; unset: the file's own. A read-only input is copied
    // writable so that the trailer can be appended, and its attributes are recorded here.
    std::optional<uint32_t> recordedAttributes;
    // The three times for the time row; unset: the file's own. Where the file system keeps a
    // creation time of its own, a copy's cannot be set to the input's.
    std::optional<platform::FileTimes> recordedTimes;
    SignatureHooks signatureHooks;
    // The certificate bytes themselves, when the caller holds them (read or composed once for
    // many files): copied into the trailer in place of certificateFile's, which is then "".
    const std::string* certificateBytes = nullptr;
};

// Extends the file at path in place (callers pass working copies). certificateFile is copied into
// the trailer byte for byte; "" for none. timeStamp and serialNumber go only into the signed block.
// On a failure the file keeps whatever part of the trailer was already appended.
int appendSignatureTrailer(const SignatureKey& key, const std::string& path,
                           const std::string& certificateFile, uint32_t timeStamp,
                           uint32_t serialNumber, uint32_t flags, TrailerVariant variant,
                           const DigestProgress& progress = {}, const TrailerExtras& extras = {});
