// The console signer's run once the key is unlocked: notarization, the signed copy, the serial.
#pragma once

#include <string>

#include "cli/cli_settings.h"
#include "crypto/signature_key.h"

struct SigningRequest {
    std::string keyPath;  // the certificate list lies beside it
    std::string inputPath;
    std::string outputPath;
    bool textMode = false;
};

// Signs a copy of the input into the output and prints the console messages of each step.
// Returns the exit code: kExitSigned, kExitCannotRead (input missing, output not created) or
// kExitSigningFailed. SerialNumber is advanced only after a complete signature.
int runSigning(const SignatureKey& key, const SigningRequest& request, const CliSettings& settings);
