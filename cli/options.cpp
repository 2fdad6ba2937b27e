/*
 * Holds the usage texts and turns the arguments into a CliOptions in one pass. The branches are
 * tried in order, so exact long options come before the general "--" test, and whatever matches
 * nothing becomes a file. Parsing prints nothing: the caller judges unknown options and the number
 * of files.
 */
#include "cli/options.h"

#include "crypto/wipe.h"

const char* const kUsageText =
    "Usage: vanecli [-k<keyfile>] [-p<pass phrase>] [-t] <input file> <output file>\n\n"
    "where <keyfile> is the full path name of the signature file you have generated.\n"
    "(The file is named: <signature ID>.key in the signature folder.)\n"
    "If -k option is not specified, this program will use the signature selected in \n"
    "the main Quorvane File Signer program.\n"
    "If -p option is not specified, you will be prompted for the pass phrase.\n"
    "If -t option is specified, the file will be signed in text mode.\n"
    "If a file name or the pass phrase contains spaces, it must be enclosed in double quotes.\n";

const char* const kUsageMoreText =
    "\n--help shows this text, --version the program's version; \"--\" ends the options.\n"
    "Exit codes: 0 signed; 1 usage shown or ESC pressed; 2 the key file cannot be opened;\n"
    "3 wrong pass phrase given with -p; 4 the key file cannot be read, the input file is not\n"
    "found or the output file cannot be written; 5 signing failed.\n";

// The second character is read only after a leading '-', so an empty argument stops at its
// terminator. Any text may follow: "-print" is a pass phrase option with the phrase "rint".
bool isPassPhraseOption(const char* argument) {
    return argument[0] == '-' && (argument[1] == 'p' || argument[1] == 'P');
}

void wipePassPhrase(CliOptions& options) {
    if (!options.passPhrase.empty())
        secureWipe(options.passPhrase.data(), options.passPhrase.size());
    options.passPhrase.clear();
}

CliOptions parseCommandLine(const std::vector<std::string>& arguments) {
    CliOptions options;
    bool onlyFiles = false;
    for (const std::string& a : arguments) {
        if (onlyFiles) {
            options.files.push_back(a);
        } else if (a == "--") {
            onlyFiles = true;
        } else if (a == "--help") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            if (options.unknownOption.empty()) options.unknownOption = a;
        } else if (a.size() >= 2 && a[0] == '-' && (a[1] == 'k' || a[1] == 'K')) {
            // A bare "-k" gives an empty path, which the caller treats like no -k at all and falls
            // back to the default signature.
            options.keyFile = a.substr(2);
        } else if (a.size() >= 2 && isPassPhraseOption(a.c_str())) {
            // Straight into a buffer that holds it whole: no temporary, no reallocation.
            wipePassPhrase(options);
            options.passPhrase.reserve(a.size());
            options.passPhrase.append(a, 2, std::string::npos);
            // Kept apart from the text because a bare "-p" gives an empty pass phrase that still
            // counts as given and suppresses the prompt.
            options.hasPassPhrase = true;
        } else if (a == "-t" || a == "-T") {
            options.textMode = true;
        } else {
            // Unknown short options land here too: "-x" counts as a file name, and so does a lone
            // "-".
            options.files.push_back(a);
        }
    }
    return options;
}
