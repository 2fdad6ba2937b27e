// The console signer's run once the key is unlocked: notarization, the signed copy, the serial.
#pragma once

#include <functional>
#include <string>

#include "cli/cli_settings.h"
#include "crypto/signature_key.h"
#include "crypto/signature_scheme.h"
#include "platform/system_info.h"

struct SigningRequest {
    std::string keyPath;  // the certificate list lies beside it
    std::string inputPath;
    std::string outputPath;
    bool textMode = false;
    // The clock of the time stamp and what the signing adds to the arithmetic; tests give their
    // own.
    std::function<int64_t()> now = [] { return platform::nowSeconds(); };
    SignatureHooks signatureHooks;
};

// Signs a copy of the input into the output and prints the console messages of each step.
// Returns the exit code: kExitSigned, kExitCannotRead (input missing, output not created) or
// kExitSigningFailed. SerialNumber is advanced only after a complete signature.
int runSigning(const SignatureKey& key, const SigningRequest& request, const CliSettings& settings);
