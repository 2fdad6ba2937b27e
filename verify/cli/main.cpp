// vaneverify: checks the signature trailers of signed files, as their recipients need.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system_info.h"
#include "verify/cli/file_verdict.h"
#include "verify/cli/json_report.h"
#include "verify/cli/text_report.h"
#include "verify/cli/verify_options.h"
#include "verify/signed_file_check.h"
#include "verify/id_lookup.h"
#include "verify/maker_notary.h"
#include "verify/revocation_list.h"
#include "verify/trusted_list.h"

namespace {

constexpr char kVersionText[] = "vaneverify (Quorvane File Signer) 1.2\n";

// Reads the trusted list; false after saying why.
bool readTrusted(const VerifyOptions& options, TrustedList& trusted) {
    int badLine = 0;
    const int read = readTrustedList(options.trustedFile, trusted, badLine);
    if (read == kTrustedListRead) return true;
    if (!options.quiet) {
        const std::string why = read == kTrustedListBadLine ? "line " + std::to_string(badLine) +
                                                                  " is not a signer or notary entry"
                                                            : std::string("cannot be read");
        std::fprintf(stderr, "vaneverify: %s: %s\n", options.trustedFile.c_str(), why.c_str());
    }
    return false;
}

// What the run checks each file against besides its own trailer.
struct Checks {
    const TrustedList* trusted = nullptr;  // --trusted, or none
    // Null without --revoked. Like trusted, it points to a local of main that lives until checkAll
    // has joined its threads.
    const RevocationList* revoked = nullptr;
    std::string lookupUrl;  // "" without --lookup
    bool requireLookup = false;
};

// The directory is asked once per signature ID, however many files carry it.
class LookupCache {
  public:
    LookupResult get(const std::string& url, const std::string& id) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            // The ID alone is the key, which works because the URL is the same for the whole run.
            // The answer is returned as a copy, so the caller can use it without the lock.
            if (auto found = answers_.find(id); found != answers_.end()) return found->second;
        }
        // The lock is not held while the directory is asked, so a slow answer does not hold up
        // lookups of other IDs. Two workers may then ask about the same new ID at the same time;
        // emplace keeps the answer stored first, and both return that one.
        LookupResult result = lookupSignatureId(url, id);
        std::lock_guard<std::mutex> hold(lock_);
        return answers_.emplace(id, result).first->second;
    }

  private:
    std::mutex lock_;
    std::map<std::string, LookupResult> answers_;
};

// The steps build on each other. The revocation list comes first, and a report it leaves no longer
// Valid is not looked up. The directory's answer is applied before judgeFile, which derives the
// verdict from the report's status, and addLookup comes last because judgeFile starts a fresh
// verdict.
FileVerdict checkFile(const std::string& file, const Checks& checks, LookupCache& lookups) {
    VerifyReport report = file == "-" ? verifyStandardInput(platform::nowSeconds())
                                      : verifySignedFile(file, platform::nowSeconds());
    if (checks.revoked != nullptr && report.status == VerifyStatus::Valid) {
        applyRevocation(report, revocationTime(*checks.revoked, report.signatureId),
                        "the revocation list");
    }
    LookupResult lookup;
    // Decided once, before applyLookup can change the status, so that addLookup below still
    // records the answer for a file the directory rejected.
    const bool ask = !checks.lookupUrl.empty() && report.status == VerifyStatus::Valid;
    if (ask) {
        lookup = lookups.get(checks.lookupUrl, report.signatureId);
        applyLookup(report, lookup);
    }
    FileVerdict verdict = judgeFile(file, std::move(report), checks.trusted);
    if (ask) addLookup(verdict, lookup, checks.requireLookup);
    return verdict;
}

// Reads the revocation list and checks its signature; false after saying why.
bool readRevoked(const VerifyOptions& options, const TrustedList& trusted, RevocationList& list) {
    // A copy, so that the maker's keys added below can vouch for the revocation list without
    // becoming trusted notaries for the files.
    std::vector<NotaryKey> keys = trusted.notaryKeys;
    TrustedList maker;
    std::string why;
    if (makerNotary(maker, why)) {
        keys.insert(keys.end(), maker.notaryKeys.begin(), maker.notaryKeys.end());
    } else if (!options.quiet) {
        // Only a message, not a failure: the list may still verify with a key from the trusted
        // list.
        std::fprintf(stderr, "vaneverify: %s\n", why.c_str());
    }
    const int read = readRevocationList(options.revokedFile, keys, platform::nowSeconds(), list);
    if (read == kRevocationListRead) return true;
    if (!options.quiet) {
        std::fprintf(stderr, "vaneverify: %s: %s\n", options.revokedFile.c_str(),
                     revocationListProblem(read));
    }
    return false;
}

// A read error goes to standard error, so that standard output holds verdicts only; JSON still
// gives every file its object there.
void show(const VerifyOptions& options, const FileVerdict& verdict) {
    if (options.quiet) return;
    const bool readError = verdict.verdict == Verdict::ReadError;
    if (readError) {
        std::fprintf(stderr, "vaneverify: %s: %s\n", printableText(verdict.file).c_str(),
                     verdict.report.reason.c_str());
    }
    if (readError && !options.json) return;
    const std::string text = options.json ? jsonReport(verdict) + "\n" : textReport(verdict);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed after each file, so that a program reading through a pipe gets each result at once.
    std::fflush(stdout);
}

// Checks the files on several threads; each is shown as soon as it and all before it are done.
int checkAll(const VerifyOptions& options, const Checks& checks) {
    LookupCache lookups;
    const size_t count = options.files.size();
    unsigned workers = options.jobs == 0 ? platform::processorsAvailable() : options.jobs;
    // At least one worker and no more than there are files: -j 8 with three files gives 3, and a
    // processor count of 0 gives 1.
    workers = static_cast<unsigned>(std::min<size_t>(std::max(workers, 1u), count));
    // One slot for each file, filled by a worker and emptied by this thread, both under lock. The
    // vector keeps its size, so slots stay in place.
    std::vector<std::optional<FileVerdict>> done(count);
    std::mutex lock;
    std::condition_variable ready;
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment gives each index to one worker only. A worker that draws an index
        // of count or more is finished.
        for (size_t i; (i = next++) < count;) {
            FileVerdict verdict = checkFile(options.files[i], checks, lookups);
            // Taken after the check, so that the slow part runs in parallel and only the hand-over
            // is serialized.
            std::lock_guard<std::mutex> hold(lock);
            done[i] = std::move(verdict);
            // One wake-up is enough because only the thread that shows results waits.
            ready.notify_one();
        }
    };
    int exitCode = kExitValid;
    std::vector<std::thread> threads;
    // With a single worker no thread is started, and the plain loop below does the work.
    for (unsigned w = 0; w < workers && workers > 1; ++w) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads that started do all the work
        }
    }
    // Reached with one worker, and also when not even the first thread could be started.
    if (threads.empty()) {
        for (size_t i = 0; i < count; ++i) {
            const FileVerdict verdict = checkFile(options.files[i], checks, lookups);
            // The codes rank by meaning, not by size: as the usage text says, 1 goes before 4, and
            // 4 before 2 and 3.
            exitCode = combinedExitCode(exitCode, verdict.exitCode);
            show(options, verdict);
        }
        return exitCode;
    }
    for (size_t i = 0; i < count; ++i) {
        std::unique_lock<std::mutex> hold(lock);
        // Waits for file i in particular. When file 2 is done before file 1, the wake-up finds
        // slot 1 empty and the wait goes on; slot 2 is kept until its turn.
        ready.wait(hold, [&] { return done[i].has_value(); });
        const FileVerdict verdict = std::move(*done[i]);
        // Moving from the optional leaves it engaged; reset frees what remains of the report, so
        // shown files do not pile up.
        done[i].reset();
        // Released before the output, so that a slow terminal does not block workers handing in
        // results.
        hold.unlock();
        exitCode = combinedExitCode(exitCode, verdict.exitCode);
        show(options, verdict);
    }
    // The workers use locals of this function by reference, so they must end before it returns;
    // destroying an unjoined thread would also terminate the program.
    for (std::thread& t : threads) t.join();
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    const VerifyOptions options =
        parseVerifyCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    // Tested before the problem, so "--help --bogus" prints the help and returns success. In
    // "--bogus --help" parsing stops at the first argument, help is never set, and the run ends as
    // a usage error.
    if (options.help) {
        std::printf("%s", kVerifyUsageText);
        return kExitValid;
    }
    if (options.version) {
        std::printf("%s", kVersionText);
        return kExitValid;
    }
    // Shown even with -q, which silences reports on files and lists but not a wrong command line.
    if (!options.problem.empty()) {
        std::fprintf(stderr, "vaneverify: %s\n%s", options.problem.c_str(), kVerifyUsageText);
        return kExitError;
    }
    TrustedList trusted;
    // Lists are read before any file is checked, so an unusable one ends the run without a single
    // verdict.
    if (!options.trustedFile.empty() && !readTrusted(options, trusted)) return kExitError;
    Checks checks;
    checks.trusted = options.trustedFile.empty() ? nullptr : &trusted;
    RevocationList revoked;
    if (!options.revokedFile.empty()) {
        // Needs the trusted list already read, because its notary keys may verify the revocation
        // list.
        if (!readRevoked(options, trusted, revoked)) return kExitError;
        checks.revoked = &revoked;
    }
    if (options.lookup) {
        checks.lookupUrl = options.lookupUrl.empty() ? configuredLookupUrl() : options.lookupUrl;
        checks.requireLookup = options.requireLookup;
    }
    return checkAll(options, checks);
}
