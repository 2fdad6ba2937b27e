// vanecheck's command line: at most one file, or --help, /? or --version.
#pragma once

#include <string>
#include <vector>

struct CheckerOptions {
    bool help = false;
    bool version = false;
    std::string file;     // "" when none is given
    std::string problem;  // a usage error, "" when the line is good
};

CheckerOptions parseCheckerCommandLine(const std::vector<std::string>& args);

extern const char* const kCheckerUsageText;
extern const char* const kCheckerVersionText;

// Exit codes.
inline constexpr int kCheckerExitClosed = 0;  // the window was closed
inline constexpr int kCheckerExitUsage = 2;   // a bad command line
