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
    bool lookup = false;      // ask the directory about each signer
    std::string lookupUrl;    // where; "" for the configured one
    bool requireLookup = false;
    std::string revokedFile;         // a signed revocation list, "" when not given
    std::vector<std::string> files;  // "-" is standard input
    std::string problem;             // a usage error, "" when the line is good
};

VerifyOptions parseVerifyCommandLine(const std::vector<std::string>& args);

extern const char* const kVerifyUsageText;
