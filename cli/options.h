// The console signer's command line.
#pragma once

#include <string>
#include <vector>

struct CliOptions {
    std::string keyFile;     // -k; empty when not given
    std::string passPhrase;  // -p
    bool hasPassPhrase = false;
    bool textMode = false;  // -t
    std::vector<std::string> files;
};

// Later -k and -p replace earlier ones; anything that is not one of the options is a file argument.
CliOptions parseCommandLine(const std::vector<std::string>& arguments);

extern const char* const kUsageText;
