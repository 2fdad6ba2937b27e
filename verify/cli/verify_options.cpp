#include "verify/cli/verify_options.h"

const char* const kVerifyUsageText =
    "Usage: vaneverify [options] FILE...\n"
    "Checks the signature trailer of each signed file.\n"
    "\n"
    "Options:\n"
    "  -q              no output, the exit code only\n"
    "  --json          one JSON object per file, one a line\n"
    "  --trusted FILE  trusted signature IDs or notary IDs, one a line, \"#\" comments;\n"
    "                  a valid signature by an ID in neither list is \"valid, untrusted\"\n"
    "  --help          this text\n"
    "\n"
    "Exit codes (several files: the highest wins):\n"
    "  0  every file valid (and trusted when --trusted is given)\n"
    "  1  a signature does not verify (changed content, damaged trailer, bad certificate)\n"
    "  2  a file carries no signature trailer\n"
    "  3  valid but untrusted\n"
    "  4  usage or read error\n";

VerifyOptions parseVerifyCommandLine(const std::vector<std::string>& args) {
    VerifyOptions o;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            o.files.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "-q" || a == "--quiet") {
            o.quiet = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--help" || a == "-h" || a == "-?") {
            o.help = true;
        } else if (a == "--trusted") {
            if (i + 1 == args.size()) {
                o.problem = "--trusted needs a file";
                return o;
            }
            o.trustedFile = args[++i];
        } else if (a.compare(0, 10, "--trusted=") == 0) {
            o.trustedFile = a.substr(10);
        } else {
            o.problem = "unknown option " + a;
            return o;
        }
    }
    if (!o.help && o.files.empty()) o.problem = "no file given";
    return o;
}
