// The console signer's command line.
#pragma once

#include <string>
#include <vector>

struct CliOptions {
    std::string keyFile;     // -k; empty when not given
    std::string passPhrase;  // -p
    bool hasPassPhrase = false;
    bool textMode = false;      // -t
    bool help = false;          // --help
    bool version = false;       // --version
    std::string unknownOption;  // the first "--" argument that is none of ours
    std::vector<std::string> files;
};

// Later -k and -p replace earlier ones; anything that is not one of the options is a file argument,
// as is everything after "--". Of the long options only --help and --version exist: any other
// argument starting with "--" is an unknown option, not a file.
// The pass phrase is copied once, into the options, and a replaced one is wiped first.
CliOptions parseCommandLine(const std::vector<std::string>& arguments);

// True for a -p argument.
bool isPassPhraseOption(const char* argument);

// Overwrites the pass phrase held in the options.
void wipePassPhrase(CliOptions& options);

extern const char* const kUsageText;
// Printed after the usage text: the long options and the exit codes.
extern const char* const kUsageMoreText;
