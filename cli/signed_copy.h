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
#include "signing/signing_step.h"

// The warning of a signature without signer information.
extern const char* const kEmptySignerInformationWarning;

// The scratch folder of the settings: TempDir, else the system's.
std::string scratchFolderOf(const CliSettings& settings);

// The signing context of the console signers for the key file and settings: the certificate list
// beside the key when it notarizes (a warning on messages when it exists but cannot be used), else
// the console form of the signer information. The time stamp and serial are the caller's.
SigningContext consoleSigningContext(const SignatureKey& key, const std::string& keyPath,
                                     const CliSettings& settings, FILE* messages);

struct SignedCopy {
    std::string inputPath;
    std::string outputPath;
    std::string scratchFolder;  // the working copy of a stream output is made here
    bool textMode = false;
};

enum class CopyOutcome {
    Signed,
    InputMissing,                 // the input cannot be found or its attributes read
    OutputIsFolder,               // nothing was written
    CannotCreateOutput,           // the working copy, its copy or putting it in place failed
    KeyNotValid,                  // at the context's time stamp
    SignerInformationUnwritable,  // its scratch file cannot be written
    SigningFailed,                // the trailer could not be appended
    Stopped,                      // stop() said so before the output was replaced
};

// Signs a copy of the input into the output with the one signing step. serialFor is called once
// the input is copied, just before the trailer is signed, and gives the serial number (a caller
// may take the settings lock there). stop, when given, is asked after the copy and before the
// output is replaced. On every outcome but Signed the output is as it was and no working copy is
// left. unprotected, when given in text mode, receives the count of bytes a text-mode signature
// does not protect.
CopyOutcome signCopy(const SigningContext& context, const SignedCopy& copy,
                     const std::function<uint32_t()>& serialFor, int64_t* unprotected = nullptr,
                     const std::function<bool()>& stop = {});
