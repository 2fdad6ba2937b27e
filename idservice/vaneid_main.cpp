// vaneid: the Signature ID Server. Reads its settings, opens the database and the mail path, and
// serves until SIGTERM or SIGINT, finishing the requests in flight.
#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>

#include "idservice/directory.h"
#include "idservice/entry_store.h"
#include "idservice/http_service.h"
#include "idservice/mail_message.h"
#include "idservice/mailer.h"
#include "idservice/notary_key.h"
#include "idservice/revocation_list.h"
#include "idservice/service_config.h"
#include "product_version.h"

namespace {

constexpr int kExitStopped = 0;
constexpr int kExitFailure = 1;  // the database, the outbox or the address could not be used
constexpr int kExitUsage = 2;

const char kVersion[] = "vaneid (Quorvane File Signer) " QVN_VERSION;

void usage(FILE* out) {
    std::fprintf(out,
                 "Usage: vaneid serve --listen ADDRESS:PORT --database URL --outbox FOLDER\n"
                 "                    [--port-file FILE] [--config FILE] [--NAME VALUE...]\n"
                 "       vaneid --help | --version\n\n"
                 "The Signature ID Server: takes the registrations that Quorvane File Signer\n"
                 "posts to /cgi-bin/submitid.cgi and answers lookups at /id/ID, /revoked and\n"
                 "/healthz. URL is sqlite:PATH or postgresql://...\n\n"
                 "Settings (in a config file as NAME = VALUE, or as --NAME VALUE):\n");
    for (const auto& [name, what] : settingNames()) {
        std::fprintf(out, "  --%-20s %s\n", name.c_str(), what.c_str());
    }
    std::fprintf(out,
                 "\nExit status: 0 stopped by SIGTERM or SIGINT, 1 the database, mail path or\n"
                 "address cannot be used, 2 usage error.\n");
}

std::mutex logMutex;

void logLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
}

bool writePortFile(const std::string& path, int port) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!(out << port << "\n")) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

int serve(int argc, char** argv) {
    ServiceConfig config;
    std::string error;
    // The config file first, so options on the command line win over it.
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--config") == 0 && !readConfigFile(config, argv[i + 1], error)) {
            std::fprintf(stderr, "vaneid: %s\n", error.c_str());
            return kExitUsage;
        }
    }
    for (int i = 2; i < argc; i += 2) {
        const std::string option = argv[i];
        if (option.rfind("--", 0) != 0 || i + 1 >= argc) {
            std::fprintf(stderr, "vaneid: unexpected argument %s (see vaneid --help)\n", argv[i]);
            return kExitUsage;
        }
        if (option == "--config") continue;
        if (!applySetting(config, option.substr(2), argv[i + 1], error)) {
            std::fprintf(stderr, "vaneid: %s\n", error.c_str());
            return kExitUsage;
        }
    }
    if (config.database.empty() || (config.outbox.empty() && config.smtpRelay.empty())) {
        std::fprintf(stderr, "vaneid: --database and --outbox (or --smtp-relay) are needed\n");
        return kExitUsage;
    }
    if (!isSingleAddress(config.policy.mailFrom)) {
        std::fprintf(stderr,
                     "vaneid: --mail-from must be one address such as idserver@example.com\n");
        return kExitUsage;
    }
    if (config.policy.confirmResidue >= config.policy.confirmModulus) {
        std::fprintf(stderr, "vaneid: --confirm-residue must be below --confirm-modulus\n");
        return kExitUsage;
    }
    struct stat folder;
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
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    if (config.notaryKeyFile.empty() != config.notaryPassFile.empty()) {
        std::fprintf(stderr, "vaneid: --notary-key and --notary-pass-file go together\n");
        return kExitUsage;
    }
    std::unique_ptr<RevocationList> revocationList;
    if (!config.notaryKeyFile.empty()) {
        SignatureKey notaryKey{};
        if (!loadNotaryKey(config.notaryKeyFile, config.notaryPassFile, notaryKey, error)) {
            std::fprintf(stderr, "vaneid: %s\n", error.c_str());
            return kExitFailure;
        }
        revocationList = std::make_unique<RevocationList>(notaryKey, config.policy.notaryName);
        wipeSignatureKey(notaryKey);
    }

    std::unique_ptr<EntryStore> store = openEntryStore(config.database, error);
    if (!store) {
        std::fprintf(stderr, "vaneid: %s\n", error.c_str());
        return kExitFailure;
    }
    std::unique_ptr<Mailer> mailer = config.smtpRelay.empty() ? makeOutboxMailer(config.outbox)
                                                              : makeSmtpMailer(config.smtpRelay);
    Directory directory(*store, *mailer, config.policy,
                        [] { return static_cast<int64_t>(time(nullptr)); });
    HttpService service(directory, *store, config.limits, logLine, revocationList.get());
    int port = service.bind(config.listenHost, config.listenPort);
    if (port < 0) {
        std::fprintf(stderr, "vaneid: cannot listen on %s:%d\n", config.listenHost.c_str(),
                     config.listenPort);
        return kExitFailure;
    }
    std::thread stopper([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        logLine(std::string("vaneid: ") + (received == SIGTERM ? "SIGTERM" : "SIGINT") +
                ", finishing the requests in flight");
        service.stop();
    });
    // The listening socket already takes connections, so the port can be announced before run.
    if (!config.portFile.empty() && !writePortFile(config.portFile, port)) {
        std::fprintf(stderr, "vaneid: cannot write the port file %s\n", config.portFile.c_str());
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        return kExitFailure;
    }
    logLine("vaneid: listening on " + config.listenHost + ":" + std::to_string(port));
    service.run();
    stopper.join();
    curl_global_cleanup();
    return kExitStopped;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return kExitStopped;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", kVersion);
        return kExitStopped;
    }
    if (argc >= 2 && std::strcmp(argv[1], "serve") == 0) return serve(argc, argv);
    usage(stderr);
    return kExitUsage;
}
