// vanesign's command line.
#pragma once

#include <string>
#include <vector>

enum class TextChoice { BySettings, AllText, AllBinary, ByList };
enum class OutputChoice { None, Folder, InPlace };

struct BatchOptions {
    std::string keyFile;  // -k; empty: the default signature of the settings
    std::string passPhrase;
    bool hasPassPhrase = false;
    TextChoice text = TextChoice::BySettings;
    std::string textExtensions;  // --text-ext, in the settings' form (".txt;.htm;")
    unsigned jobs = 0;           // -j; 0: one per processor
    OutputChoice output = OutputChoice::None;
    std::string outputFolder;  // -o
    bool recurse = false;      // -r
    bool json = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> inputs;  // FILE, FOLDER or @LISTFILE
};

// Parses the arguments. Returns "" or the message of a usage error (an unknown option, a missing
// or bad value, -t with -b, -o with --in-place, neither of them, no input). Options and inputs
// may mix; "--" ends the options. -k and -p take their value joined ("-kname") or as the next
// argument. --help and --version are honoured whatever else is wrong.
std::string parseBatchCommandLine(const std::vector<std::string>& arguments, BatchOptions& options);

// Overwrites the pass phrase held in the options.
void wipeBatchPassPhrase(BatchOptions& options);

extern const char* const kBatchUsageText;
