// vanecli: signs one file with a signature made in the windowed signer.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_settings.h"
#include "cli/key_unlock.h"
#include "cli/options.h"
#include "cli/signing_run.h"
#include "keystore/signature_id.h"

namespace {

const char* const kNoticeLine = "Copyright (c) Brantoval. All rights reserved.";

void printBanner() { std::printf("Quorvane (tm) Command Line File Signer \n%s\n\n", kNoticeLine); }

std::string defaultKeyFile(const CliSettings& settings) {
    if (settings.defZipKeyFile.empty()) {
        std::printf("Signature file not found. You must use the main Quorvane File Signer\n");
        std::printf("program to generate or select the default signature, if you do not specify\n");
        std::printf("\"-k<keyfile>\" option.\n");
    }
    return settings.defZipKeyFile;
}

}  // namespace

int main(int argc, char** argv) {
    CliSettings settings = readCliSettings();
    CliOptions options = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (options.files.size() != 2) {
        std::printf("%s", kUsageText);
        return kExitUsage;
    }
    std::string keyPath = options.keyFile.empty() ? defaultKeyFile(settings) : options.keyFile;
    printBanner();

    SignatureKey key;
    int exitCode =
        unlockKeyFile(keyPath, options.hasPassPhrase ? &options.passPhrase : nullptr, key);
    if (exitCode != kExitSigned) return exitCode;

    char id[kSignatureIdLength + 1];
    const int32_t validity[2] = {key.validFrom, key.validTo};
    signatureIdOf(key.modulus, validity, id);
    std::printf("Using Signature: %s\n", id);

    SigningRequest request;
    request.keyPath = keyPath;
    request.inputPath = options.files[0];
    request.outputPath = options.files[1];
    request.textMode = options.textMode;
    exitCode = runSigning(key, request, settings);
    wipeSignatureKey(key);
    return exitCode;
}
