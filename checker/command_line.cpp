/*
 * Sorts the program's arguments into options, one file name and a usage problem, and holds the
 * help and version texts; the caller decides what to show.
 */
#include "checker/command_line.h"

const char* const kCheckerUsageText =
    "Usage: vanecheck [FILE]\n"
    "\n"
    "Opens the verifier window and checks the signature of FILE when one is given.\n"
    "\n"
    "  --help, /?   show this text\n"
    "  --version    show the version\n"
    "\n"
    "Exit codes: 0 the window was closed, 2 a bad command line.\n";

const char* const kCheckerVersionText = "vanecheck (Quorvane File Signer) 1.2\n";

CheckerOptions parseCheckerCommandLine(const std::vector<std::string>& args) {
    CheckerOptions o;
    for (const std::string& a : args) {
        if (a == "--help" || a == "/?" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a.size() > 1 && a.compare(0, 2, "--") == 0 && o.file.empty()) {
            // Parsing goes on after a problem, so a later one replaces this text. A word with a
            // single dash, other than -h, is taken as a file name.
            o.problem = "unknown option " + a;
        } else if (!o.file.empty()) {
            o.problem = "one file at a time";
        } else {
            o.file = a;
        }
    }
    return o;
}
