// Checks a signed file as its recipient does: the trailer that ends it, the digest of everything it
// covers, the signed block recovered under the trailer's key, and the certificate block.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "certs/notary_certificate.h"
#include "verify/byte_source.h"
#include "verify/trailer_locator.h"

enum class VerifyStatus {
    Valid,      // the signature verifies and every certificate it carries checks out
    Invalid,    // changed content, a damaged trailer, data after it, or a bad certificate
    Unsigned,   // no trailer at all
    ReadError,  // the file cannot be read
};

// What an unnotarized signature says of its signer, unconfirmed by anyone.
struct SignerStatement {
    std::string name;
    std::string information;  // lines joined with LF, trailing blank lines removed
};

struct VerifyReport {
    VerifyStatus status = VerifyStatus::ReadError;
    std::string reason;  // one line naming the failing check; empty when valid

    bool trailerRead = false;  // layout and signatureId hold the trailer's rows
    TrailerLayout layout;
    std::string signatureId;

    // The signed block recovered and matched: these come from it.
    bool signatureVerified = false;
    uint32_t timeStamp = 0;
    uint32_t serialNumber = 0;

    bool dataAfterSignature = false;  // Invalid: a complete trailer with more data after it
    bool revoked = false;             // Invalid: the directory says the ID was revoked before

    // CertBlock C, every one verified for this key. notaryNotes runs beside it: "" for a
    // certificate that counts for trust, else why it does not (not valid at the time of signing,
    // the same certificate once more).
    std::vector<NotaryCertificate> notaries;
    std::vector<std::string> notaryNotes;
    bool hasSignerStatement = false;  // CertBlock U
    SignerStatement signer;

    // What a recipient should know of a valid signature that does not make it invalid.
    std::vector<std::string> notes;

    bool notaryCounts(size_t i) const { return i < notaryNotes.size() && notaryNotes[i].empty(); }
};

// How far a time stamp may lie ahead of the verifier's clock before it is reported: clocks differ.
inline constexpr int64_t kClockMarginSeconds = 10 * 60;

// now (seconds since 1970) judges the notary keys' validity, as the certificate check does, and
// whether the time stamp lies in the future.
VerifyReport verifySignedSource(ByteSource& source, int64_t now);
VerifyReport verifySignedFile(const std::string& path, int64_t now);
VerifyReport verifyStandardInput(int64_t now);

// Told after each read of a file check how far into the file it has read; false stops the check,
// which then ends as a read error. Windows show progress and offer Cancel through it.
using ReadWatch = std::function<bool(int64_t position, int64_t size)>;
VerifyReport verifySignedFile(const std::string& path, int64_t now, const ReadWatch& watch);

// The signer information block as the signers write it; text that is not one is taken whole as
// the information. lineEndsMayHaveChanged (a text-mode signature, which does not cover them):
// CR CR LF counts as one line end, and line ends doubled throughout count once.
SignerStatement readSignerStatement(const std::string& block, bool lineEndsMayHaveChanged = false);
