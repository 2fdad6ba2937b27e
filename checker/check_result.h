// What the verifier window says of a file: the verify library's verdict (its line is the console
// program's too) or a cancelled check, and the details that go with it.
#pragma once

#include <cstdint>
#include <string>

#include "checker/checker_settings.h"
#include "verify/signed_file_check.h"
#include "verify/verdict.h"

inline constexpr char kCancelledLine[] = "The check was cancelled";

// Everything the window shows of a checked file.
struct CheckedFile {
    std::string path;
    int64_t size = -1;  // unknown: -1
    bool cancelled = false;
    Verdict verdict = Verdict::ReadError;
    VerifyReport report;
};

// The verdict of a finished check: the trusted list is always asked, so a valid signature that
// no trusted notary (or signer entry) vouches for is Untrusted.
Verdict checkVerdict(const VerifyReport& report, const TrustedNotaries& trusted);

// The result line the window shows beside the verdict's icon.
std::string resultLineOf(const CheckedFile& file);

// The details as text, one item a line; what the file itself says has its control characters
// shown as "?".
std::string checkDetails(const CheckedFile& file, const TrustedNotaries& trusted);

// "4,294,967,296 bytes".
std::string byteCountText(int64_t bytes);
