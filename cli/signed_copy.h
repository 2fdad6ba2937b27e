// The signed copy of one file, as the console signers make it once the key is unlocked: the input
// copied beside its output with its times and attributes, the trailer appended, the result put in
// the output's place. One implementation for one file a run and for many.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "cli/cli_settings.h"
#include "crypto/signature_key.h"
#include "trailer/file_digest.h"

// True when the certificate list at listPath notarizes. A list that exists but cannot be used is
// named in a warning on messages, so that nobody takes the unnotarized result for a notarized one.
bool notarizedByList(const std::string& listPath, FILE* messages);

// The warning of a signature without signer information.
extern const char* const kEmptySignerInformationWarning;

// "" when the key may sign at now; otherwise the message line that says when it is valid (a time
// stamp outside the key's validity makes a file that no verifier accepts).
std::string keyValidityProblem(const SignatureKey& key, int64_t now);

// The scratch folder of the settings: TempDir, else the system's.
std::string scratchFolderOf(const CliSettings& settings);

// Writes the unnotarized signer block to a scratch file of its own; "" when it cannot be written.
std::string writeSignerBlock(const CliSettings& settings);

struct SignedCopy {
    std::string inputPath;
    std::string outputPath;
    std::string scratchFolder;    // the working copy of a stream output is made here
    std::string certificateFile;  // the certificate list, the signer block, or ""
    bool notarized = false;
    bool textMode = false;
    uint32_t timeStamp = 0;
};

enum class CopyOutcome {
    Signed,
    InputMissing,        // the input cannot be found or its attributes read
    OutputIsFolder,      // nothing was written
    CannotCreateOutput,  // the working copy, its copy or putting it in place failed
    SigningFailed,       // the trailer could not be appended
    Stopped,             // stop() said so before the output was replaced
};

// Signs a copy of the input into the output. serialFor is called once the input is copied, just
// before the trailer is signed, and gives the serial number (a caller may take a lock there). stop,
// when given, is asked after the copy and before the output is replaced. On every outcome but
// Signed the output is as it was and no working copy is left. unprotected, when given in text
// mode, receives the count of bytes a text-mode signature does not protect.
CopyOutcome signCopy(const SignatureKey& key, const SignedCopy& copy,
                     const std::function<uint32_t()>& serialFor, const DigestProgress& progress,
                     int64_t* unprotected = nullptr, const std::function<bool()>& stop = {});
