/*
 * Signs the collected files with a pool of threads and reports them in input order. runBatch()
 * first reserves one block of serial numbers for the files that can be signed; BatchState deals
 * them out in input order, and each worker then takes the next file index until none is left. A
 * finished result is stored and marked ready under a mutex, and printed once all the files before
 * it are ready. An optional thread redraws the progress line on stderr. The summary is made after
 * all threads are joined, when the results can be read without a lock.
 */
#include "batch/batch_run.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "batch/batch_report.h"
#include "batch/batch_sign_step.h"
#include "batch/serial_block.h"
#include "cli/key_unlock.h"
#include "platform/path_utils.h"
#include "packaging/text_mode_exts.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/paths.h"
#include "platform/system_info.h"

namespace {

std::string extensionOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t folder = path.find_last_of("/\\:");
    // A dot in a folder name does not count: "a.d/readme" has no extension, while "x.tar.gz" has
    // "gz".
    if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) return "";
    return path.substr(dot + 1);
}

const char* reasonOf(CopyOutcome outcome) {
    // There is no default case, so a compiler that checks switches over enums can point out an
    // outcome added later without a reason.
    switch (outcome) {
        case CopyOutcome::Signed: return "";
        case CopyOutcome::InputMissing: return "the input file is not found";
        case CopyOutcome::OutputIsFolder: return "the output names a folder";
        case CopyOutcome::CannotCreateOutput:
            return "the output cannot be written (write protected or the disk full)";
        case CopyOutcome::KeyNotValid: return "the signature is not valid at this time";
        case CopyOutcome::SignerInformationUnwritable:
            return "the signer information cannot be written to the temporary folder";
        case CopyOutcome::SigningFailed: return "signing failed";
        case CopyOutcome::Stopped: return "interrupted";
    }
    return "";
}

// Hands out the files in input order and prints the results in the same order.
class BatchState {
  public:
    BatchState(const BatchPlan& plan, uint32_t firstSerial, FILE* out,
               std::vector<FileResult>& results)
        : plan_(plan),
          context_(plan.context),
          out_(out),
          results_(results),
          ready_(plan.files.size(), 0) {
        // Every file carries the same certificate block: taken once, so that no file opens one
        // for it. A list that cannot be read now is read with each file, which reports it.
        holdCertificateBlock(context_);
        // Refused files take no number: with firstSerial 100 and the second of three files
        // refused, the files get 100, none and 101. This must match the count that runBatch()
        // reserved.
        uint32_t serial = firstSerial;
        for (size_t i = 0; i < plan.files.size(); ++i) {
            if (!plan.files[i].problem.empty()) {
                results_[i].status = FileStatus::Failed;
                results_[i].reason = plan.files[i].problem;
                ready_[i] = 1;
                continue;
            }
            results_[i].serial = serial++;
            results_[i].hasSerial = true;
        }
        // Refused files at the head of the list are printed at once; later ones wait for their
        // turn. No worker runs yet, but printReady() expects the mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        printReady();
    }

    void work() {
        for (;;) {
            // Each index goes to exactly one worker. The counter ends above the number of files,
            // since every worker draws once more to learn that it is done.
            const size_t i = next_.fetch_add(1);
            if (i >= plan_.files.size()) return;
            if (!plan_.files[i].problem.empty()) continue;  // refused before the run
            // Work is done on a copy, without the lock, and stored below, so that signing itself
            // runs in parallel.
            FileResult result = results_[i];
            // After an interrupt the loop still goes through the remaining files, so that each one
            // gets a result and a line.
            if (platform::interruptRequested()) {
                result.status = FileStatus::NotDone;
                result.reason = "not started: interrupted";
            } else {
                signOne(plan_.files[i], result);
            }
            std::lock_guard<std::mutex> lock(mutex_);
            results_[i] = result;
            ready_[i] = 1;
            if (result.status == FileStatus::Signed) {
                ++done_;
                bytes_ += result.bytes;
            }
            printReady();
        }
    }

    size_t done() const { return done_.load(); }
    uint64_t bytes() const { return bytes_.load(); }

  private:
    void signOne(const BatchFile& file, FileResult& result) {
        SignedCopy copy;
        copy.inputPath = file.input;
        copy.outputPath = file.output;
        copy.scratchFolder = plan_.scratchFolder;
        copy.textMode = textModeFor(plan_, file.input);
        // A copy for each file, since the time stamp is set in it while other workers use
        // context_.
        SigningContext context = context_;
        context.timeStamp = static_cast<uint32_t>(plan_.now());
        uint64_t size = 0;
        // Measured before signing, because in place the signed copy replaces the input; the bytes
        // reported are therefore those of the input.
        platform::getFileSize(file.input, size);
        // In place, the folder is the one the input lies in, so none has to be made.
        if (file.output != file.input && !makeFolderOf(file.output)) {
            result.status = FileStatus::Failed;
            result.reason = "the output's folder cannot be made";
            return;
        }
        const CopyOutcome outcome = signBatchFile(context, copy, result.serial,
                                                  [] { return platform::interruptRequested(); });
        if (outcome == CopyOutcome::Signed) {
            result.status = FileStatus::Signed;
            result.bytes = size;
        } else {
            result.status =
                outcome == CopyOutcome::Stopped ? FileStatus::NotDone : FileStatus::Failed;
            result.reason = reasonOf(outcome);
        }
    }

    // One worker at a time, so that two making the same folder never see each other's half done;
    // each folder is made (or found) once, since every look at the disk is dear under Wine.
    bool makeFolderOf(const std::string& output) {
        const std::string full = platform::fullPath(output, 4096);
        if (full.empty()) return false;
        const std::string folder = folderOfPath(full);
        std::lock_guard<std::mutex> lock(folderMutex_);
        if (madeFolders_.count(folder) != 0) return true;
        // Only a success is remembered, so a folder that failed is tried again for the next file
        // that needs it.
        if (ensureFolderPath(folder) == kFolderFailed) return false;
        madeFolders_.insert(folder);
        return true;
    }

    // Called with the mutex held. The lines ready go out in one write.
    void printReady() {
        std::string lines;
        // Stops at the first file not yet ready. If file 1 ends before file 0, nothing is printed;
        // when file 0 ends, both lines go out together.
        while (printed_ < ready_.size() && ready_[printed_]) {
            lines += fileResultLine(plan_.files[printed_], results_[printed_], plan_.json);
            ++printed_;
        }
        if (lines.empty()) return;
        std::fwrite(lines.data(), 1, lines.size(), out_);
        std::fflush(out_);
    }

    // plan_ and results_ belong to the caller and must outlive this object.
    const BatchPlan& plan_;
    SigningContext context_;
    FILE* out_;
    std::vector<FileResult>& results_;
    std::vector<char> ready_;  // guarded by mutex_ once the workers run
    size_t printed_ = 0;
    // These three are atomic because they are used without mutex_: next_ by the workers, the other
    // two by the progress thread.
    std::atomic<size_t> next_{0};
    std::atomic<size_t> done_{0};
    std::atomic<uint64_t> bytes_{0};
    std::mutex mutex_;
    std::mutex folderMutex_;
    std::set<std::string> madeFolders_;  // guarded by folderMutex_
};

}  // namespace

bool textModeFor(const BatchPlan& plan, const std::string& input) {
    switch (plan.text) {
        case TextChoice::AllText: return true;
        case TextChoice::AllBinary: return false;
        case TextChoice::BySettings:
        case TextChoice::ByList: break;
    }
    const std::string ext = extensionOf(input);
    // A file without an extension is signed in binary mode.
    return !ext.empty() && isTextModeExtension(plan.textExtensions, ext);
}

int runBatch(const BatchPlan& plan, FILE* out, std::vector<FileResult>* resultsOut) {
    const auto start = std::chrono::steady_clock::now();
    uint32_t toSign = 0;
    // Only files without a problem need a serial number; with none of them, the settings are not
    // touched.
    for (const BatchFile& f : plan.files) toSign += f.problem.empty() ? 1 : 0;
    uint32_t firstSerial = 0;
    // Reserved before any thread starts, so that a failure here leaves every file untouched.
    if (toSign > 0 && !reserveSerialNumbers(toSign, firstSerial)) {
        std::fprintf(stderr,
                     "ERROR - The serial numbers cannot be stored in the settings; "
                     "nothing is signed.\n");
        return kExitSigningFailed;
    }

    std::vector<FileResult> results(plan.files.size());
    BatchState state(plan, firstSerial, out, results);
    std::vector<std::thread> workers;
    // No more threads than files to sign, and at least one: 8 jobs for 3 files give 3 threads.
    // With nothing to sign, the single worker just passes over the refused files.
    const unsigned count = std::max(1u, std::min<unsigned>(plan.jobs, std::max(toSign, 1u)));
    for (unsigned i = 0; i < count; ++i) workers.emplace_back([&state] { state.work(); });

    std::mutex progressMutex;
    std::condition_variable finished;
    bool allDone = false;
    std::thread progress;
    if (plan.showProgress) {
        // From the start and once more at the end, so that even a short run shows its count.
        progress = std::thread([&] {
            std::unique_lock<std::mutex> lock(progressMutex);
            do {
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                printProgress(stderr, state.done(), toSign, state.bytes(), seconds);
            } while (!allDone && !finished.wait_for(lock, std::chrono::milliseconds(250),
                                                    [&] { return allDone; }));
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            printProgress(stderr, state.done(), toSign, state.bytes(), seconds);
        });
    }
    for (std::thread& w : workers) w.join();
    if (progress.joinable()) {
        {
            // Set under the mutex, so that the change cannot fall between the thread's test of
            // allDone and its wait, which would lose the wake-up.
            std::lock_guard<std::mutex> lock(progressMutex);
            allDone = true;
        }
        finished.notify_all();
        // Joined before the line is cleared, or a last redraw could appear after it.
        progress.join();
        clearProgress(stderr);
    }

    BatchSummary summary;
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    summary.interrupted = platform::interruptRequested();
    for (const FileResult& r : results) {
        if (r.status == FileStatus::Signed) {
            ++summary.signedFiles;
            summary.bytes += r.bytes;
            continue;
        }
        if (r.status == FileStatus::Failed) ++summary.failedFiles;
        if (r.status == FileStatus::NotDone) ++summary.notDone;
        // Numbers reserved for files that failed or were not done are listed as unused; refused
        // files never had one.
        if (r.hasSerial) summary.unusedSerials.push_back(r.serial);
    }
    printSummary(out, summary, plan.json);
    // Moved only after the summary is printed, when nothing here reads the results any more.
    if (resultsOut != nullptr) *resultsOut = std::move(results);
    // Files refused before the run count as failed, so a single missing input already gives
    // kExitSomeNotSigned.
    return summary.failedFiles == 0 && summary.notDone == 0 ? 0 : kExitSomeNotSigned;
}
