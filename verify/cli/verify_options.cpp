/*
 * Turns the arguments into VerifyOptions and does nothing else; reading files and printing are
 * left to the caller. One pass goes from left to right, and an option with a separate value moves
 * the shared index past it. The first problem ends the pass, and rules that involve several
 * options are tested after it, so their order on the command line does not matter. The caller must
 * look at problem before using the rest.
 */
#include "verify/cli/verify_options.h"

// Printed for --help and after a usage error. It promises the exit codes and their precedence, so
// it has to change together with them.
const char* const kVerifyUsageText =
    "Usage: vaneverify [options] FILE...\n"
    "Checks the signature trailer of each signed file; \"-\" reads standard input.\n"
    "\n"
    "Options:\n"
    "  -q              no output, the exit code only\n"
    "  --json          one JSON object per file, one a line\n"
    "  --trusted FILE  trusted IDs, one a line, \"#\" comments: \"signer:ID\" (or a bare ID)\n"
    "                  trusts that key's own files, \"notary:ID\" every key the notary\n"
    "                  certified; a valid signature trusted by neither is \"valid, untrusted\"\n"
    "  -j N            check N files at once (0: one per processor); output keeps their order\n"
    "  --revoked FILE  a signed revocation list of a notary (checked with the keys of\n"
    "                  --trusted or the maker's notary): a signature ID it lists as revoked\n"
    "                  before the file was signed does not verify\n"
    "  --lookup [URL]  then ask the Signature ID directory about each signer (URL, else\n"
    "                  QVN_LOOKUP_URL, else the setting LookupUrl); revoked before the file\n"
    "                  was signed: 1; unreachable (10 seconds at most): a note\n"
    "  --require-lookup  with --lookup: a directory that cannot be asked gives 4\n"
    "  --help          this text\n"
    "  --version       the program's version\n"
    "\n"
    "Exit codes (several files: 1 when any file has it, else 4, else 2, else 3, else 0):\n"
    "  0  every file valid (and trusted when --trusted is given)\n"
    "  1  a signature does not verify (changed content, damaged trailer, bad certificate)\n"
    "  2  a file carries no signature trailer\n"
    "  3  valid but untrusted\n"
    "  4  usage or read error (also a revocation list that does not verify, and a\n"
    "     directory that cannot be asked with --require-lookup)\n";

namespace {

// The value of an option given as "--name VALUE" or "--name=VALUE"; false when a is not it.
bool optionValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
                 std::string& value, std::string& problem) {
    const std::string& a = args[i];
    if (a == name) {
        // Still true, because the argument was this option: the caller must not try it as another
        // one, and learns of the failure from problem.
        if (i + 1 == args.size()) {
            problem = name + " needs a value";
            return true;
        }
        // The next argument is taken whatever it looks like, so "--trusted --json" names a file
        // called "--json".
        value = args[++i];
        return true;
    }
    // The "=" is part of the comparison, so a longer option with the same beginning does not
    // match. For "--trusted=ids.txt" ten characters are compared and the value is "ids.txt".
    if (a.compare(0, name.size() + 1, name + "=") == 0) {
        value = a.substr(name.size() + 1);
        return true;
    }
    return false;
}

bool parseJobs(const std::string& text, unsigned& jobs) {
    // Digits only and four at most, so stoul can neither throw nor overflow: "0" and "9999" pass,
    // "10000", "-1" and "+4" do not.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    jobs = static_cast<unsigned>(std::stoul(text));
    return true;
}

}  // namespace

VerifyOptions parseVerifyCommandLine(const std::vector<std::string>& args) {
    VerifyOptions o;
    bool optionsEnded = false;
    std::string value;
    for (size_t i = 0; i < args.size() && o.problem.empty(); ++i) {
        const std::string& a = args[i];
        // A single "-" counts as a file, and so does an empty argument. After "--" everything
        // does, so "-- -q" checks a file named "-q".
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
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--require-lookup") {
            o.requireLookup = true;
        } else if (a == "--lookup") {
            // The URL is optional: a following argument that is one is taken as it.
            o.lookup = true;
            // Only an argument containing "://" is taken, so in "--lookup a.txt" the name a.txt
            // remains a file to check.
            if (i + 1 < args.size() && args[i + 1].find("://") != std::string::npos)
                o.lookupUrl = args[++i];
        } else if (a.compare(0, 9, "--lookup=") == 0) {
            o.lookup = true;
            // Here the value is taken as it stands, without looking for "://"; the prefix is nine
            // characters long.
            o.lookupUrl = a.substr(9);
        } else if (optionValue(args, i, "--trusted", o.trustedFile, o.problem) ||
                   optionValue(args, i, "--revoked", o.revokedFile, o.problem)) {
        } else if (a.compare(0, 2, "-j") == 0) {
            // Accepts "-j4" as well as "-j 4". Anything else that begins with "-j" ends up here
            // too: "-json" is refused with "-j needs a number, not son".
            value = a.substr(2);
            if (value.empty()) {
                if (i + 1 == args.size()) {
                    o.problem = "-j needs a number";
                    break;
                }
                value = args[++i];
            }
            if (!parseJobs(value, o.jobs)) o.problem = "-j needs a number, not " + value;
        } else if (optionValue(args, i, "--jobs", value, o.problem)) {
            // When the value is missing, optionValue has already set the problem, and this test
            // keeps that message from being overwritten.
            if (o.problem.empty() && !parseJobs(value, o.jobs))
                o.problem = "--jobs needs a number, not " + value;
        } else {
            o.problem = "unknown option " + a;
        }
    }
    // Returns early so that the first problem is the one reported, not a later consequence such as
    // a file name that was never reached.
    if (!o.problem.empty()) return o;
    // Tested after the pass, since --require-lookup may stand before --lookup.
    if (o.requireLookup && !o.lookup) o.problem = "--require-lookup needs --lookup";
    // --help and --version need no file. An earlier problem is kept.
    if (!o.help && !o.version && o.files.empty() && o.problem.empty()) o.problem = "no file given";
    return o;
}
