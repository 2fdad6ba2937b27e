// vanecli: signs one file with a signature made in the windowed signer.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_settings.h"
#include "cli/key_unlock.h"
#include "cli/options.h"
#include "cli/signing_run.h"
#include "crypto/wipe.h"
#include "keystore/signature_id.h"
#include "platform/console.h"
#include "platform/settings.h"
#include "product_version.h"

namespace {

const char* const kNoticeLine = "Copyright (c) Brantoval. All rights reserved.";

void printBanner() { std::printf("Quorvane (tm) Command Line File Signer \n%s\n\n", kNoticeLine); }

void printUsage() { std::printf("%s%s", kUsageText, kUsageMoreText); }

// An empty result does not end the run here: unlockKeyFile meets the empty path, adds its own
// message and supplies the exit code.
std::string defaultKeyFile(const CliSettings& settings) {
    if (settings.defZipKeyFile.empty()) {
        std::printf("Signature file not found. You must use the main Quorvane File Signer\n");
        std::printf("program to generate or select the default signature, if you do not specify\n");
        std::printf("\"-k<keyfile>\" option.\n");
    }
    return settings.defZipKeyFile;
}

// The pass phrase of a -p argument is wiped wherever it was copied: the parsed copy of the
// arguments and the program's own argument vector.
void wipePassPhraseArguments(std::vector<std::string>& arguments, int argc, char** argv) {
    // Every argument is overwritten, not only -p, so the vector must not be read for its text
    // afterwards; the parsed options hold their own copies.
    for (std::string& a : arguments) {
        if (!a.empty()) secureWipe(a.data(), a.size());
    }
    for (int i = 1; i < argc; ++i) {
        if (isPassPhraseOption(argv[i])) {
            // The two option characters stay: "-pabc" keeps "-p" and loses "abc". The end is
            // tested before each byte is wiped, so the terminator is still found.
            for (char* p = argv[i] + 2; *p != '\0'; ++p) secureWipe(p, 1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Before any file is opened: a closed descriptor would be reused for it.
    platform::ensureStandardStreams();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CliOptions options = parseCommandLine(arguments);
    // Has to follow the parsing, which reads these same strings.
    wipePassPhraseArguments(arguments, argc, argv);
    // Takes precedence over --help and --version. This and the other early returns before the
    // unlocking wipe the pass phrase first.
    if (!options.unknownOption.empty()) {
        wipePassPhrase(options);
        std::fprintf(stderr, "unknown option: %s\n", options.unknownOption.c_str());
        std::fflush(stderr);
        printUsage();
        return kExitUsage;
    }
    if (options.help || options.version) {
        wipePassPhrase(options);
        // With both options given, help wins and no version is printed.
        if (options.help) {
            printUsage();
        } else {
            std::printf("vanecli %s\n", QVN_VERSION);
        }
        return kExitSigned;
    }
    // Exactly an input and an output, in that order. An unquoted blank in a name, as in my
    // file.txt out.txt, gives three files and ends here.
    if (options.files.size() != 2) {
        wipePassPhrase(options);
        printUsage();
        return kExitUsage;
    }
    // Help and usage need no settings; a run does.
    const std::string unreadable = platform::unreadableSettingsStore();
    // Asked before the settings are read, because readCliSettings reports no errors and would
    // simply hand back empty strings.
    if (!unreadable.empty()) {
        wipePassPhrase(options);
        std::fprintf(stderr,
                     "ERROR - The settings file\n%s\ncannot be read. It is left as it is; "
                     "repair or remove it and try again.\n",
                     unreadable.c_str());
        return kExitCannotRead;
    }
    CliSettings settings = readCliSettings();
    std::string keyPath = options.keyFile.empty() ? defaultKeyFile(settings) : options.keyFile;
    printBanner();

    SignatureKey key;
    int exitCode =
        unlockKeyFile(keyPath, options.hasPassPhrase ? &options.passPhrase : nullptr, key);
    // Comes before the exit code is looked at, so that success and failure both pass through the
    // wipe.
    wipePassPhrase(options);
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
    // runSigning borrows the key by reference, so the wipe waits until it has returned; the exit
    // code is kept aside so that a failed signing is followed by it too.
    wipeSignatureKey(key);
    return exitCode;
}
