/*
 * Parses the arguments in one pass from left to right, then checks the combinations that can be
 * judged only once all are seen. The first error is kept and parsing goes on, so that a later
 * --help or --version is still noticed; since --help alone also yields an error for the missing
 * output and inputs, callers look at those two flags before the message. Pass phrases are wiped
 * from the parser's own temporaries, while the caller wipes the options when done with them.
 */
#include "batch/batch_options.h"

#include <cctype>
#include <cstdlib>

#include "crypto/wipe.h"

const char* const kBatchUsageText =
    "Usage: vanesign [-k KEYFILE] [-p PASS] [-t | -b | --text-ext LIST] [-j N]\n"
    "                (-o OUTDIR | --in-place) [-r] [--json] [-q] FILE|FOLDER|@LISTFILE ...\n"
    "\n"
    "Signs many files with one unlock of the signature, in parallel.\n"
    "  -k KEYFILE      the signature file (<signature ID>.key); without it, the signature\n"
    "                  selected in the main Quorvane File Signer program\n"
    "  -p PASS         the pass phrase; without it, it is asked for once (or read from a\n"
    "                  pipe)\n"
    "  -t, -b          sign every file in text mode, or every file in binary mode; without\n"
    "                  either, by the text-mode extensions of the settings (TextModeExts)\n"
    "  --text-ext LIST text mode for these extensions (\"txt,htm\"), binary for the rest\n"
    "  -j N            N files at once (default: one per processor)\n"
    "  -o OUTDIR       write the signed files under OUTDIR, mirroring the inputs' paths\n"
    "                  below the folders given (a file given by name goes to OUTDIR itself)\n"
    "  --in-place      replace each input with its signed copy (the input stays as it was\n"
    "                  if signing it fails)\n"
    "  -r              take the files of subfolders of a FOLDER too\n"
    "  --json          one JSON object per file and one for the summary\n"
    "  -q              no progress line\n"
    "  @LISTFILE       a file naming one FILE or FOLDER per line\n"
    "  --help, --version\n"
    "A file already signed is signed again. Links that lead outside a FOLDER are not followed.\n"
    "Exit codes: 0 all signed; 1 usage shown or ESC pressed; 2 the key file cannot be opened;\n"
    "3 wrong pass phrase given with -p; 4 the key file cannot be read, a list file cannot be\n"
    "read or the output folder cannot be made; 5 signing cannot start (the signature is not\n"
    "valid now or the serial numbers cannot be stored); 6 some files were not signed (failed\n"
    "or interrupted).\n";

namespace {

// ".txt;.htm;" from "txt,htm", ".txt;htm" and the like.
std::string extensionList(const std::string& given) {
    // Each item ends at a comma, semicolon or space, or at the end of the text. Leading dots are
    // dropped and one is put back, so "txt, .htm" gives ".txt;.htm;", and the empty item between
    // the comma and the space adds nothing.
    std::string list;
    std::string item;
    auto flush = [&] {
        while (!item.empty() && item.front() == '.') item.erase(item.begin());
        if (!item.empty()) list += "." + item + ";";
        item.clear();
    };
    for (char c : given) {
        if (c == ',' || c == ';' || c == ' ') {
            flush();
        } else {
            item += c;
        }
    }
    flush();
    return list;
}

bool parseJobs(const std::string& text, unsigned& jobs) {
    // At most four digits, so atoi cannot overflow and the largest value is 9999. Signs and spaces
    // are refused by the digit test, and zero by the last line.
    if (text.empty() || text.size() > 4) return false;
    for (char c : text) {
        // The cast matters: isdigit is undefined for negative values, which a plain char above
        // 0x7F can be.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    jobs = static_cast<unsigned>(std::atoi(text.c_str()));
    return jobs >= 1;
}

}  // namespace

void wipeBatchPassPhrase(BatchOptions& options) {
    // Wiped before clear(), which sets the length to zero but need not erase the bytes.
    if (!options.passPhrase.empty())
        secureWipe(options.passPhrase.data(), options.passPhrase.size());
    options.passPhrase.clear();
}

std::string parseBatchCommandLine(const std::vector<std::string>& arguments,
                                  BatchOptions& options) {
    std::string error;
    auto fail = [&error](const std::string& message) {
        // Later messages are often only consequences of the first, so the first one wins.
        if (error.empty()) error = message;
    };
    bool onlyInputs = false;
    // These record what was given, not what it means; the choices are made after the loop, so the
    // order of the options has no effect on them.
    bool text = false, binary = false, textExt = false, inPlace = false, folder = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // The value of an option: joined to it, or the next argument.
        auto value = [&](size_t letters, std::string& into) {
            // letters is the length of the option itself: "-kname" with 2 gives "name", while "-k"
            // alone takes the next argument and moves i past it. That argument is taken even if it
            // begins with a dash.
            if (a.size() > letters) {
                into.assign(a, letters, std::string::npos);
                return true;
            }
            if (i + 1 >= arguments.size()) {
                fail("option " + a + " needs a value");
                return false;
            }
            into = arguments[++i];
            return true;
        };
        // A lone "-" and an empty argument count as inputs, and so does everything after "--".
        if (onlyInputs || a.empty() || a[0] != '-' || a == "-") {
            options.inputs.push_back(a);
        } else if (a == "--") {
            onlyInputs = true;
        } else if (a == "--help") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a == "--in-place") {
            inPlace = true;
        } else if (a == "--json") {
            options.json = true;
        } else if (a == "--text-ext") {
            std::string list;
            // Passing the full length rules out the joined form, so the list is always the next
            // argument.
            if (value(a.size(), list)) {
                options.textExtensions = extensionList(list);
                textExt = true;
            }
        } else if (a == "-t") {
            text = true;
        } else if (a == "-b") {
            binary = true;
        } else if (a == "-r") {
            options.recurse = true;
        } else if (a == "-q") {
            options.quiet = true;
        } else if (a.compare(0, 2, "-k") == 0) {
            value(2, options.keyFile);
        } else if (a.compare(0, 2, "-p") == 0) {
            // With -p given twice, the earlier phrase is wiped before it is replaced.
            wipeBatchPassPhrase(options);
            std::string phrase;
            if (value(2, phrase)) {
                options.passPhrase = phrase;
                // Set even for an empty phrase, so that -p "" differs from no -p at all, where the
                // phrase is asked for.
                options.hasPassPhrase = true;
            }
            if (!phrase.empty()) secureWipe(phrase.data(), phrase.size());
        } else if (a.compare(0, 2, "-j") == 0) {
            std::string count;
            if (value(2, count) && !parseJobs(count, options.jobs)) {
                fail("-j needs a number from 1 to 9999");
            }
        } else if (a.compare(0, 2, "-o") == 0) {
            if (value(2, options.outputFolder)) folder = true;
            // An empty argument is a value as far as value() is concerned, so it is refused here.
            if (folder && options.outputFolder.empty()) fail("-o needs a folder");
        } else {
            fail("unknown option: " + a);
        }
    }
    // The bools add up as integers: -t with -b gives 2. Repeating the same option still gives 1
    // and is accepted.
    if (text + binary + textExt > 1) fail("-t, -b and --text-ext exclude each other");
    options.text = text      ? TextChoice::AllText
                   : binary  ? TextChoice::AllBinary
                   : textExt ? TextChoice::ByList
                             : TextChoice::BySettings;
    // folder and inPlace are both false or both true only in the two error cases, so a parse
    // without error never leaves OutputChoice::None.
    if (folder && inPlace) fail("-o and --in-place exclude each other");
    if (!folder && !inPlace) fail("say where the signed files go: -o OUTDIR or --in-place");
    options.output = folder    ? OutputChoice::Folder
                     : inPlace ? OutputChoice::InPlace
                               : OutputChoice::None;
    if (options.inputs.empty()) fail("no file, folder or @list given");
    return error;
}
