// vanesign's run once the key is unlocked: serial numbers, workers, results.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "batch/batch_inputs.h"
#include "batch/batch_options.h"
#include "platform/system_info.h"
#include "signing/signing_step.h"

enum class FileStatus { Signed, Failed, NotDone };

struct FileResult {
    FileStatus status = FileStatus::NotDone;
    uint32_t serial = 0;  // the number given to it; 0 when none was
    bool hasSerial = false;
    uint64_t bytes = 0;  // the input's size, for the signed ones
    std::string reason;
};

struct BatchPlan {
    std::vector<BatchFile> files;
    TextChoice text = TextChoice::BySettings;
    std::string textExtensions;  // the list for BySettings (TextModeExts) or ByList
    unsigned jobs = 1;
    std::string scratchFolder;
    SigningContext context;  // key, certificate list or signer information; no time stamp yet
    bool json = false;
    bool showProgress = false;  // on standard error
    // The clock of the time stamps; tests give their own.
    std::function<int64_t()> now = [] { return platform::nowSeconds(); };
};

struct BatchSummary {
    size_t signedFiles = 0;
    size_t failedFiles = 0;
    size_t notDone = 0;  // left when the run was interrupted
    uint64_t bytes = 0;
    double seconds = 0;
    bool interrupted = false;
    std::vector<uint32_t> unusedSerials;  // of the files not signed
};

// Whether a file is signed in text mode under the plan.
bool textModeFor(const BatchPlan& plan, const std::string& input);

// Reserves the serial numbers (kExitSigningFailed when they cannot be stored: nothing is touched),
// signs every file without a problem on plan.jobs workers, prints one result line (or JSON object)
// per file in input order to out as soon as it and those before it are done, then the summary.
// Returns the exit code: 0 when every file is signed, 6 otherwise.
int runBatch(const BatchPlan& plan, FILE* out, std::vector<FileResult>* results = nullptr);

inline constexpr int kExitSomeNotSigned = 6;
