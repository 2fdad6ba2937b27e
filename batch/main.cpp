// vanesign: signs many files with one unlock of a signature made in the windowed signer.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_inputs.h"
#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "cli/cli_settings.h"
#include "cli/key_unlock.h"
#include "cli/signed_copy.h"
#include "crypto/wipe.h"
#include "platform/path_utils.h"
#include "keystore/settings_location.h"
#include "keystore/signature_id.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "product_version.h"
#include "platform/system_info.h"

namespace {

void printUsage(FILE* to) { std::fprintf(to, "%s", kBatchUsageText); }

// The pass phrase of a -p argument, joined or as the next argument, is wiped in the program's own
// argument vector.
void wipePassPhraseArguments(std::vector<std::string>& arguments, int argc, char** argv) {
    // Clears each string whole, so there is no need to find which one held the phrase.
    for (std::string& a : arguments) {
        if (!a.empty()) secureWipe(a.data(), a.size());
    }
    // Follows the option syntax: "-pabc" clears abc, "-p" followed by "abc" clears that next
    // argument and steps over it, and a final "-p" gives null and clears nothing. An argument
    // after "--" is no option and is left alone.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--") break;
        if (argv[i][0] == '-' && argv[i][1] == 'p') {
            char* phrase = argv[i][2] != '\0' ? argv[i] + 2 : (i + 1 < argc ? argv[++i] : nullptr);
            // Each byte is tested before it is cleared, so the walk still ends at the phrase's own
            // terminator.
            for (char* p = phrase; p != nullptr && *p != '\0'; ++p) secureWipe(p, 1);
        }
    }
}

// "/out//" becomes "/out". A lone "/" stays because of the size test, and a separator right after
// a colon stays because "C:" without it would mean the current folder of that drive.
std::string withoutSeparatorEnd(std::string path) {
    while (path.size() > 1 && platform::isFolderBoundary(path.back()) &&
           path[path.size() - 2] != ':') {
        path.pop_back();
    }
    return path;
}

// The library may return 0 when it cannot tell the number of processors, and the run needs at
// least one worker.
unsigned defaultJobs() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

// Reads TextModeExts, as the windowed signer learns it.
std::string textModeExtsSetting() {
    // Stays empty when the settings key cannot be opened.
    std::string list;
    platform::SettingsKey key = platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath);
    if (key.isOpen()) key.readText("TextModeExts", list, 1023);
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    platform::ensureStandardStreams();
    // The result lines go out in groups, each flushed in one write: unbuffered, the Windows
    // runtime writes a stream that it takes for a device (a console, the null device) a
    // character at a time, each asking whether it is a console.
    std::setvbuf(stdout, nullptr, _IOFBF, size_t{1} << 16);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    BatchOptions options;
    // The error is only kept here, so that the arguments are wiped on every path and a request for
    // help or the version wins over a usage error.
    const std::string usageError = parseBatchCommandLine(arguments, options);
    wipePassPhraseArguments(arguments, argc, argv);
    if (options.help) {
        // From here to the unlock, each return first wipes the copy of the pass phrase in options.
        wipeBatchPassPhrase(options);
        printUsage(stdout);
        return kExitSigned;
    }
    if (options.version) {
        wipeBatchPassPhrase(options);
        std::printf("vanesign %s\n", QVN_VERSION);
        return kExitSigned;
    }
    if (!usageError.empty()) {
        wipeBatchPassPhrase(options);
        std::fprintf(stderr, "vanesign: %s\n", usageError.c_str());
        printUsage(stderr);
        return kExitUsage;
    }
    // Tested before readCliSettings, so that no setting is taken from a store that cannot be read.
    const std::string unreadable = platform::unreadableSettingsStore();
    if (!unreadable.empty()) {
        wipeBatchPassPhrase(options);
        std::fprintf(stderr,
                     "ERROR - The settings file\n%s\ncannot be read. It is left as it is; "
                     "repair or remove it and try again.\n",
                     unreadable.c_str());
        return kExitCannotRead;
    }
    const CliSettings settings = readCliSettings();

    // Everything that can stop the run is checked before any file is touched.
    if (options.output == OutputChoice::Folder &&
        ensureFolderPath(withoutSeparatorEnd(platform::fullPath(options.outputFolder, 4096))) ==
            kFolderFailed) {
        wipeBatchPassPhrase(options);
        std::fprintf(stderr, "ERROR - The output folder cannot be made:\n%s\n",
                     options.outputFolder.c_str());
        return kExitCannotRead;
    }
    BatchInputs inputs =
        collectBatchInputs(options.inputs, options.recurse, options.output, options.outputFolder);
    if (!inputs.error.empty()) {
        wipeBatchPassPhrase(options);
        std::fprintf(stderr, "ERROR - %s\n", inputs.error.c_str());
        return kExitCannotRead;
    }
    // Notes do not stop the run; on standard error they stay out of the result lines.
    for (const std::string& note : inputs.notes)
        std::fprintf(stderr, "vanesign: %s\n", note.c_str());

    // A key file named in the options wins over the one in the settings.
    const std::string keyPath = options.keyFile.empty() ? settings.defZipKeyFile : options.keyFile;
    SignatureKey key;
    // hasPassPhrase decides, not whether the text is empty, so an empty phrase that was given
    // still reaches unlockKeyFile.
    int exitCode =
        unlockKeyFile(keyPath, options.hasPassPhrase ? &options.passPhrase : nullptr, key, stderr);
    // Wiped before the result is looked at, so that a failed unlock does not leave the phrase
    // behind either. kExitSigned also means success here.
    wipeBatchPassPhrase(options);
    if (exitCode != kExitSigned) return exitCode;
    char id[kSignatureIdLength + 1];
    const int32_t validity[2] = {key.validFrom, key.validTo};
    signatureIdOf(key.modulus, validity, id);
    std::fprintf(stderr, "Using Signature: %s\n", id);

    // From here on, each return wipes the key first.
    if (!keyValidAt(key, platform::nowSeconds())) {
        std::fprintf(stderr, "ERROR - %s\n", keyNotValidText(key).c_str());
        wipeSignatureKey(key);
        return kExitSigningFailed;
    }

    BatchPlan plan;
    plan.files = std::move(inputs.files);
    plan.text = options.text;
    // The list from the options counts only for ByList; otherwise TextModeExts is read from the
    // settings.
    plan.textExtensions =
        options.text == TextChoice::ByList ? options.textExtensions : textModeExtsSetting();
    // 0 means that no number of jobs was set.
    plan.jobs = options.jobs != 0 ? options.jobs : defaultJobs();
    plan.scratchFolder = scratchFolderOf(settings);
    plan.json = options.json;
    // Redirected standard error gets no progress display, even without the quiet option.
    plan.showProgress = !options.quiet && platform::standardErrorIsConsole();
    plan.context = consoleSigningContext(key, keyPath, settings, stderr);
    // Warns only when the certificate list and both settings are empty; the run goes on.
    if (plan.context.certificateList.empty() && settings.unnotaName.empty() &&
        settings.unnotaXInfo.empty()) {
        std::fprintf(stderr, "%s", kEmptySignerInformationWarning);
    }

    platform::catchInterrupts();
    exitCode = runBatch(plan, stdout);
    // The signing is over once runBatch has returned, so the key can go before the exit code is
    // handed on.
    wipeSignatureKey(key);
    return exitCode;
}
