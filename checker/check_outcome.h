// What the verifier window says of a file: one result of a few, its line, and the details that go
// with it.
#pragma once

#include <cstdint>
#include <string>

#include "checker/checker_settings.h"
#include "verify/signed_file_check.h"

enum class CheckOutcome {
    Valid,               // valid, and notarized by a trusted notary (or by a trusted signer)
    ValidUntrusted,      // valid, but not notarized by a trusted notary
    Changed,             // damaged or changed since it was signed
    NotSigned,           // no signature at all
    DataAfterSignature,  // a signature followed by data it does not cover
    ReadError,           // the file cannot be read
    Cancelled,           // the user stopped the check
};

// The outcome of a finished check.
CheckOutcome outcomeOf(const VerifyReport& report, const TrustedNotaries& trusted, bool cancelled);

// The result line the window shows beside the outcome's icon.
std::string outcomeLine(CheckOutcome outcome);

// Everything the window shows of a checked file, as text, one item a line; what the file itself
// says has its control characters shown as "?".
struct CheckedFile {
    std::string path;
    int64_t size = -1;  // unknown: -1
    CheckOutcome outcome = CheckOutcome::ReadError;
    VerifyReport report;
};
std::string checkDetails(const CheckedFile& file, const TrustedNotaries& trusted);

// "4,294,967,296 bytes".
std::string byteCountText(int64_t bytes);
