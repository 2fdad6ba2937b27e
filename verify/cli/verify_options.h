// vaneverify's command line.
#pragma once

#include <string>
#include <vector>

#include "verify/verdict.h"

struct VerifyOptions {
    bool quiet = false;
    bool json = false;
    bool help = false;
    bool version = false;
    std::string trustedFile;  // "" when not given
    unsigned jobs = 1;        // files checked at once; 0: one per processor the program may use
    std::string lookupUrl;    // the directory to ask about each signer, "" when not given
    bool requireLookup = false;
    std::string revokedFile;         // a signed revocation list, "" when not given
    std::vector<std::string> files;  // "-" is standard input
    std::string problem;             // a usage error, "" when the line is good
};

VerifyOptions parseVerifyCommandLine(const std::vector<std::string>& args);

extern const char* const kVerifyUsageText;
