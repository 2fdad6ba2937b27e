// vaneverify's command line and exit codes.
#pragma once

#include <string>
#include <vector>

// Exit codes; with several files the highest wins.
inline constexpr int kExitValid = 0;      // every file valid (and trusted, with --trusted)
inline constexpr int kExitInvalid = 1;    // a signature does not verify
inline constexpr int kExitUnsigned = 2;   // a file carries no trailer
inline constexpr int kExitUntrusted = 3;  // valid, but by an ID in neither list
inline constexpr int kExitError = 4;      // usage or read error

struct VerifyOptions {
    bool quiet = false;
    bool json = false;
    bool help = false;
    std::string trustedFile;  // "" when not given
    std::vector<std::string> files;
    std::string problem;  // a usage error, "" when the line is good
};

VerifyOptions parseVerifyCommandLine(const std::vector<std::string>& args);

extern const char* const kVerifyUsageText;
