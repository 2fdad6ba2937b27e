// vaneid: the Signature ID Server. Reads its settings, opens the database and the mail path, and
// serves until SIGTERM or SIGINT, finishing the requests in flight.
#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>

#include "idservice/directory.h"
#include "idservice/entry_store.h"
#include "idservice/http_service.h"
#include "idservice/mail_message.h"
#include "idservice/mailer.h"
#include "idservice/notary_key.h"
#include "idservice/revocation_list.h"
#include "idservice/service_config.h"
#include "platform/time_text.h"
#include "product_version.h"

namespace {

// Runs the directory server and its operator commands from one program. main picks the command by
// argv[1], and both serve and operatorCommand turn the remaining arguments into a ServiceConfig
// through readSettings, open the store, choose a mailer and hand both to a Directory. serve then
// puts an HttpService in front of the Directory and blocks in run until a separate thread receives
// a stop signal, while the operator commands do one thing and return. Signals are blocked and curl
// is set up before the first thread starts. The notary key has to outlive the objects that are
// given it, and is wiped after use.
constexpr int kExitStopped = 0;
// Also returned when the notary key does not load, the port file cannot be written, or an approve
// or reject does not go through.
constexpr int kExitFailure = 1;  // the database, the outbox or the address could not be used
constexpr int kExitUsage = 2;

const char kVersion[] = "vaneid (Quorvane File Signer) " QVN_VERSION;

// Goes to stdout when help was asked for and to stderr after a wrong command line, so output piped
// from a failed call stays empty.
void usage(FILE* out) {
    std::fprintf(out,
                 "Usage: vaneid serve --listen ADDRESS:PORT --database URL --outbox FOLDER\n"
                 "                    [--port-file FILE] [--config FILE] [--NAME VALUE...]\n"
                 "       vaneid pending --database URL\n"
                 "       vaneid approve ID --database URL --outbox FOLDER\n"
                 "                      --notary-key FILE --notary-pass-file FILE\n"
                 "       vaneid reject ID --database URL\n"
                 "       vaneid --help | --version\n\n"
                 "The Signature ID Server: takes the registrations that Quorvane File Signer\n"
                 "posts to /cgi-bin/submitid.cgi and answers lookups at /id/ID, /revoked and\n"
                 "/healthz. URL is sqlite:PATH or postgresql://...\n\n"
                 "With a notary key, a confirmed entry gets the notary's certificate, mailed to\n"
                 "the request's certificate address and served at /certificates/ID.cer; under\n"
                 "--issue review it waits in `vaneid pending` until approve or reject.\n\n"
                 "Settings (in a config file as NAME = VALUE, or as --NAME VALUE):\n");
    // Taken from settingNames rather than written out here, so the help follows that list. Names
    // are padded to 20 columns to line up the descriptions.
    for (const auto& [name, what] : settingNames()) {
        std::fprintf(out, "  --%-20s %s\n", name.c_str(), what.c_str());
    }
    std::fprintf(out,
                 "\nExit status: 0 stopped by SIGTERM or SIGINT, 1 the database, mail path or\n"
                 "address cannot be used, 2 usage error.\n");
}

// One write a line: the lines of requests served at the same time do not mix, and no lock holds
// a thread while another one's line is written.
void logLine(const std::string& line) {
    const std::string text = line + "\n";
    // write may take only part of the text, so the loop goes on from the first byte not yet
    // written. An interrupted call is repeated; any other failure drops the rest of the line,
    // because there is nowhere left to report it.
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Writes to a neighbouring temporary name and renames it into place, so a program waiting for the
// file finds either no new file or the whole number, never a half-written one. The inner block
// closes the stream, and so flushes it, before the rename.
bool writePortFile(const std::string& path, int port) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!(out << port << "\n")) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// The settings from a config file and the options from argv[first] on; false after the message.
bool readSettings(int argc, char** argv, int first, ServiceConfig& config) {
    std::string error;
    // The config file first, so options on the command line win over it.
    for (int i = first; i + 1 < argc; ++i) {
        // Each --config found is read in this pass, in order, before a single option is applied.
        if (std::strcmp(argv[i], "--config") == 0 && !readConfigFile(config, argv[i + 1], error)) {
            std::fprintf(stderr, "vaneid: %s\n", error.c_str());
            return false;
        }
    }
    for (int i = first; i < argc; i += 2) {
        const std::string option = argv[i];
        // Options come strictly in pairs, so a name without a value is refused. For "vaneid reject
        // 42 --database", argc is 4 and first is 3: i + 1 is 4, not below argc, and the message
        // names --database.
        if (option.rfind("--", 0) != 0 || i + 1 >= argc) {
            std::fprintf(stderr, "vaneid: unexpected argument %s (see vaneid --help)\n", argv[i]);
            return false;
        }
        // Already read in the first pass; it is skipped together with its file name, which keeps
        // the steps of two aligned.
        if (option == "--config") continue;
        if (!applySetting(config, option.substr(2), argv[i + 1], error)) {
            std::fprintf(stderr, "vaneid: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

// The notary's key when one is configured; false after the message.
bool readNotaryKey(const ServiceConfig& config, SignatureKey& key, bool& present, int& exitCode) {
    present = false;
    // The two emptiness tests differ exactly when one file is given without the other.
    if (config.notaryKeyFile.empty() != config.notaryPassFile.empty()) {
        std::fprintf(stderr, "vaneid: --notary-key and --notary-pass-file go together\n");
        exitCode = kExitUsage;
        return false;
    }
    if (config.notaryKeyFile.empty()) return true;
    std::string error;
    if (!loadNotaryKey(config.notaryKeyFile, config.notaryPassFile, key, error)) {
        std::fprintf(stderr, "vaneid: %s\n", error.c_str());
        exitCode = kExitFailure;
        return false;
    }
    present = true;
    return true;
}

// approve ID, reject ID and pending: the operator's side of the review policy.
int operatorCommand(int argc, char** argv) {
    const std::string command = argv[1];
    const bool takesId = command != "pending";
    // An argument starting with "--" is taken as a forgotten ID, so "vaneid approve --database
    // URL" gets this message instead of a search for an entry called "--database".
    if (takesId && (argc < 3 || std::strncmp(argv[2], "--", 2) == 0)) {
        std::fprintf(stderr, "vaneid: %s needs the signature ID (see vaneid --help)\n",
                     command.c_str());
        return kExitUsage;
    }
    ServiceConfig config;
    // Settings start after the ID when there is one: argv[3] for approve and reject, argv[2] for
    // pending.
    if (!readSettings(argc, argv, takesId ? 3 : 2, config)) return kExitUsage;
    if (config.database.empty()) {
        std::fprintf(stderr, "vaneid: --database is needed\n");
        return kExitUsage;
    }
    std::string error;
    std::unique_ptr<EntryStore> store = openEntryStore(config.database, error);
    if (!store) {
        std::fprintf(stderr, "vaneid: %s\n", error.c_str());
        return kExitFailure;
    }
    if (command == "pending") {
        std::vector<std::string> ids;
        if (store->queued(ids) != StoreStatus::Ok) {
            std::fprintf(stderr, "vaneid: the database cannot be read\n");
            return kExitFailure;
        }
        for (const std::string& id : ids) {
            Entry e;
            // An ID whose entry cannot be fetched is left out, and the rest of the list is still
            // printed.
            if (store->find(id, e) != StoreStatus::Ok) continue;
            std::printf("%s %s %s\n", id.c_str(),
                        formatUtcTime(static_cast<int32_t>(e.confirmedAt)).c_str(),
                        e.published.name.c_str());
        }
        return kExitStopped;
    }
    const std::string id = argv[2];
    // Zeroed at the start because the wipe below also runs for reject, which never loads a key.
    SignatureKey notaryKey{};
    bool haveKey = false;
    int exitCode = kExitFailure;
    if (command == "approve") {
        // Checked only for approve, as is the key: reject asks for neither a mail path nor a
        // notary key.
        if (config.outbox.empty() && config.smtpRelay.empty()) {
            std::fprintf(stderr, "vaneid: approve needs --outbox or --smtp-relay for the mail\n");
            return kExitUsage;
        }
        if (!readNotaryKey(config, notaryKey, haveKey, exitCode)) return exitCode;
        if (!haveKey) {
            std::fprintf(stderr,
                         "vaneid: approve needs --notary-key and --notary-pass-file to sign\n");
            return kExitUsage;
        }
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The relay wins when both a relay and an outbox are configured; serve chooses the same way.
    std::unique_ptr<Mailer> mailer = config.smtpRelay.empty() ? makeOutboxMailer(config.outbox)
                                                              : makeSmtpMailer(config.smtpRelay);
    OperatorResult result;
    {
        // The Directory holds a pointer to the key, so this block ends its life before the key is
        // wiped. The result is declared outside the block because its message is printed
        // afterwards.
        Directory directory(
            *store, *mailer, config.policy, [] { return static_cast<int64_t>(time(nullptr)); },
            haveKey ? &notaryKey : nullptr);
        result = command == "approve" ? directory.approve(id) : directory.reject(id);
    }
    wipeSignatureKey(notaryKey);
    curl_global_cleanup();
    std::fprintf(result.ok ? stdout : stderr, "vaneid: %s\n", result.message.c_str());
    return result.ok ? kExitStopped : kExitFailure;
}

int serve(int argc, char** argv) {
    ServiceConfig config;
    std::string error;
    if (!readSettings(argc, argv, 2, config)) return kExitUsage;
    if (config.database.empty() || (config.outbox.empty() && config.smtpRelay.empty())) {
        std::fprintf(stderr, "vaneid: --database and --outbox (or --smtp-relay) are needed\n");
        return kExitUsage;
    }
    // Settings are checked before anything is opened, so a wrong one stops the start instead of
    // showing up at the first mail.
    if (!isSingleAddress(config.policy.mailFrom)) {
        std::fprintf(stderr,
                     "vaneid: --mail-from must be one address such as idserver@example.com\n");
        return kExitUsage;
    }
    // A remainder is always smaller than its modulus, so a larger residue could never be met. With
    // modulus 10, residue 9 passes and 10 is refused; 0 with modulus 0 is refused as well.
    if (config.policy.confirmResidue >= config.policy.confirmModulus) {
        std::fprintf(stderr, "vaneid: --confirm-residue must be below --confirm-modulus\n");
        return kExitUsage;
    }
    struct stat folder;
    // Looked at only when no relay is set, since the outbox is not used otherwise.
    if (config.smtpRelay.empty() &&
        (stat(config.outbox.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
         access(config.outbox.c_str(), W_OK) != 0)) {
        std::fprintf(stderr, "vaneid: the outbox %s is not a writable folder\n",
                     config.outbox.c_str());
        return kExitFailure;
    }

    // Signals go to one thread that stops the server; every other thread keeps them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Has to come before any thread is created, because new threads inherit the mask. A thread
    // with these signals unblocked could take one with its default action and end the process at
    // once. A signal that arrives during start-up stays pending until the stopper waits for it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that closes its connection early then causes a failed write instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    SignatureKey notaryKey{};
    bool haveKey = false;
    int exitCode = kExitFailure;
    if (!readNotaryKey(config, notaryKey, haveKey, exitCode)) return exitCode;
    // The key stays in memory while the server runs and is wiped on every way out.
    struct KeyWiper {
        SignatureKey& key;
        ~KeyWiper() { wipeSignatureKey(key); }
    } wiper{notaryKey};
    std::unique_ptr<RevocationList> revocationList;
    // A key alone turns on issuing for confirmed entries, while an explicit --issue is kept.
    // Without a key an explicit --issue is refused, and the revocation list stays null. The policy
    // must be settled here, before the Directory is built from it.
    if (haveKey) {
        revocationList = std::make_unique<RevocationList>(notaryKey, config.policy.notaryName);
        if (!config.issueGiven) config.policy.issue = IssuePolicy::Confirmed;
    } else if (config.issueGiven) {
        std::fprintf(stderr, "vaneid: --issue needs --notary-key and --notary-pass-file\n");
        return kExitUsage;
    }

    std::unique_ptr<EntryStore> store = openEntryStore(config.database, error);
    if (!store) {
        std::fprintf(stderr, "vaneid: %s\n", error.c_str());
        return kExitFailure;
    }
    std::unique_ptr<Mailer> mailer = config.smtpRelay.empty() ? makeOutboxMailer(config.outbox)
                                                              : makeSmtpMailer(config.smtpRelay);
    Directory directory(
        *store, *mailer, config.policy, [] { return static_cast<int64_t>(time(nullptr)); },
        haveKey ? &notaryKey : nullptr);
    HttpService service(directory, *store, config.limits, logLine, revocationList.get());
    // The port logged and written to the port file is the one returned here, not the configured
    // one.
    int port = service.bind(config.listenHost, config.listenPort);
    if (port < 0) {
        std::fprintf(stderr, "vaneid: cannot listen on %s:%d\n", config.listenHost.c_str(),
                     config.listenPort);
        return kExitFailure;
    }
    std::thread stopper([&] {
        int received = 0;
        // Takes the blocked signal as an ordinary return value, so logging and stopping the
        // service run in a normal thread and not in a signal handler, where few calls are allowed.
        // The set holds two signals, so whatever is not SIGTERM is SIGINT.
        sigwait(&stopSignals, &received);
        logLine(std::string("vaneid: ") + (received == SIGTERM ? "SIGTERM" : "SIGINT") +
                ", finishing the requests in flight");
        service.stop();
    });
    // The listening socket already takes connections, so the port can be announced before run.
    if (!config.portFile.empty() && !writePortFile(config.portFile, port)) {
        std::fprintf(stderr, "vaneid: cannot write the port file %s\n", config.portFile.c_str());
        // The stopper is still waiting, and destroying a thread that was not joined would
        // terminate the process. A SIGTERM sent to that thread alone ends its sigwait, after which
        // the join can return.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        return kExitFailure;
    }
    logLine("vaneid: listening on " + config.listenHost + ":" + std::to_string(port));
    service.run();
    // The stopper uses service and stopSignals by reference, so it must have finished before they
    // go out of scope.
    stopper.join();
    curl_global_cleanup();
    return kExitStopped;
}

}  // namespace

int main(int argc, char** argv) {
    // Only the first argument is looked at: "vaneid serve --help" reaches readSettings and is
    // refused there as an option without a value.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return kExitStopped;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", kVersion);
        return kExitStopped;
    }
    if (argc >= 2 && std::strcmp(argv[1], "serve") == 0) return serve(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "approve") == 0 || std::strcmp(argv[1], "reject") == 0 ||
                      std::strcmp(argv[1], "pending") == 0)) {
        return operatorCommand(argc, argv);
    }
    // Reached with no command or an unknown one.
    usage(stderr);
    return kExitUsage;
}
