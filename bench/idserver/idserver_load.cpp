// idserver_load: many concurrent clients registering real signatures with a running vaneid, then
// looking them up. Each client owns its keys, so no two requests of one ID race; every round is an
// ADD of each key, then its CONFIRM with the numbers read from the outbox mail.
//
//   idserver_load --port P[,P2...] --outbox DIR [--keys K] [--requests N] [--clients C]
//                 [--lookups L] [--date SECONDS] (later dates for a second load on the same
//                 database) [--acknowledged FILE]
//   Client c sends to the front end c mod the number of ports; lookups keep their connection.
//   idserver_load --write-add FILE [--date SECONDS]   one ADD body of a test key, for scripts
//
// Prints one line a phase (count, answered 200, requests a second, p50 and p99 latency, and the
// processors the client itself kept busy, so a figure limited by the client shows) and checks
// that every acknowledged ADD has its mail and that no numbers repeat. Exit 0 when every check
// holds, 1 otherwise.
#include <dirent.h>
#include <sys/resource.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/certs/test_keys.h"
#include "tests/idservice/submissions.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::vector<int> ports;  // front ends sharing one database take turns
    std::string outbox;
    int keys = 256;
    int requests = 20000;
    int clients = 64;
    int lookups = 20000;
    std::string acknowledged;  // a file that gets "ID DATE" for every acknowledged ADD
    std::string writeAdd;      // only write the body of one ADD of the first key to this file
    int32_t date = 0;          // its date offset; for a load, where its dates begin
};

struct PhaseResult {
    std::vector<double> ms;
    std::map<int, int> statuses;
    double seconds = 0;
    double cpuSeconds = 0;  // this process's own, user and system
};

double cpuSecondsUsed() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void report(const char* phase, const PhaseResult& r) {
    int ok = r.statuses.count(200) ? r.statuses.at(200) : 0;
    std::printf(
        "%-8s %6zu requests, %6d answered 200, %9.1f requests/s, p50 %7.2f ms, p99 %7.2f ms, "
        "client %4.1f cores",
        phase, r.ms.size(), ok, static_cast<double>(r.ms.size()) / r.seconds, percentile(r.ms, 0.5),
        percentile(r.ms, 0.99), r.cpuSeconds / r.seconds);
    for (const auto& [status, n] : r.statuses) {
        if (status != 200) std::printf(", %d x%d", n, status);
    }
    std::printf("\n");
}

// Runs job(i, client) for i in [0, count) on the clients, timing each.
PhaseResult runPhase(int clients, size_t count, const std::function<int(size_t, int)>& job) {
    PhaseResult result;
    std::mutex mutex;
    std::atomic<size_t> next{0};
    auto began = Clock::now();
    const double cpuBefore = cpuSecondsUsed();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::vector<double> ms;
            std::map<int, int> statuses;
            for (size_t i; (i = next++) < count;) {
                auto t = Clock::now();
                int status = job(i, c);
                ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
                ++statuses[status];
            }
            std::lock_guard<std::mutex> lock(mutex);
            result.ms.insert(result.ms.end(), ms.begin(), ms.end());
            for (auto [s, n] : statuses) result.statuses[s] += n;
        });
    }
    for (auto& t : threads) t.join();
    result.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    result.cpuSeconds = cpuSecondsUsed() - cpuBefore;
    return result;
}

int post(int port, const std::string& body) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    auto r = client.Post("/cgi-bin/submitid.cgi", body, "application/x-www-form-urlencoded");
    return r ? r->status : -1;
}

// Lookups go as a lookup tool sends them: each client keeps one connection to each front end
// open and sends its requests one after another on it.
int lookup(int port, const std::string& path) {
    thread_local std::map<int, std::unique_ptr<httplib::Client>> clients;
    std::unique_ptr<httplib::Client>& client = clients[port];
    if (!client) {
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);
        client->set_read_timeout(30, 0);
    }
    auto r = client->Get(path);
    if (!r) std::fprintf(stderr, "lookup: %s\n", httplib::to_string(r.error()).c_str());
    return r ? r->status : -1;
}

// The numbers of every mail in the outbox not read before, by signature ID.
struct Mails {
    std::set<std::string> read;
    std::map<std::string, std::pair<std::string, std::string>> latest;
    std::set<std::string> numbers;
    int total = 0;
    int duplicates = 0;

    void scan(const std::string& folder) {
        DIR* d = opendir(folder.c_str());
        if (!d) return;
        std::vector<std::string> names;
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".eml") == 0 && !read.count(n)) {
                names.push_back(n);
            }
        }
        closedir(d);
        for (const std::string& n : names) {
            read.insert(n);
            std::ifstream in(folder + "/" + n);
            std::string line, id, first, second;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.rfind("ID = ", 0) == 0) id = line.substr(5);
                if (line.rfind("Conf. #1: ", 0) == 0) first = line.substr(10);
                if (line.rfind("Conf. #2: ", 0) == 0) second = line.substr(10);
            }
            ++total;
            if (!numbers.insert(first + second).second) ++duplicates;
            latest[id] = {first, second};
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--port") {
            std::stringstream list(v);
            for (std::string p; std::getline(list, p, ',');) o.ports.push_back(std::stoi(p));
        } else if (a == "--outbox")
            o.outbox = v;
        else if (a == "--keys")
            o.keys = std::stoi(v);
        else if (a == "--requests")
            o.requests = std::stoi(v);
        else if (a == "--clients")
            o.clients = std::stoi(v);
        else if (a == "--lookups")
            o.lookups = std::stoi(v);
        else if (a == "--acknowledged")
            o.acknowledged = v;
        else if (a == "--write-add")
            o.writeAdd = v;
        else if (a == "--date")
            o.date = std::stoi(v);
        else {
            std::fprintf(stderr, "idserver_load: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (!o.writeAdd.empty()) {
        idtest::SubmissionParts p;
        p.fields = idtest::sampleFields();
        p.date = idtest::kNow + o.date;
        std::ofstream(o.writeAdd, std::ios::binary) << idtest::formBody(testcerts::testKey(0), p);
        return 0;
    }
    if (o.ports.empty() || o.outbox.empty()) {
        std::fprintf(stderr, "idserver_load: --port and --outbox are needed\n");
        return 2;
    }
    // Keys of their own (numbers from 100), made in parallel.
    std::vector<const SignatureKey*> keys(static_cast<size_t>(o.keys));
    {
        std::vector<SignatureKey> made(keys.size());
        std::atomic<size_t> next{0};
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
            threads.emplace_back([&] {
                for (size_t i; (i = next++) < made.size();) {
                    SignatureKey key{};
                    uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(i + 101);
                    for (uint32_t& w : key.primeP) w = (x = x * 1664525u + 1013904223u);
                    for (uint32_t& w : key.primeQ) w = (x = x * 1664525u + 1013904223u);
                    key.validFrom = 946684800;
                    key.validTo = 1893456000;
                    KeyGenerationHooks hooks;
                    hooks.now = [] { return int64_t{946684800}; };
                    generateSignatureKey(key, hooks);
                    made[i] = key;
                }
            });
        }
        for (auto& t : threads) t.join();
        static std::vector<SignatureKey> kept;
        kept = std::move(made);
        for (size_t i = 0; i < keys.size(); ++i) keys[i] = &kept[i];
    }
    std::vector<std::string> ids;
    for (const SignatureKey* k : keys) ids.push_back(idtest::signatureIdOfKey(*k));

    const int rounds = std::max(1, o.requests / (2 * o.keys));
    const unsigned builders = std::max(1u, std::thread::hardware_concurrency());
    auto build = [&](std::vector<std::string>& bodies,
                     const std::function<std::string(size_t)>& f) {
        bodies.assign(keys.size(), {});
        std::atomic<size_t> next{0};
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < builders; ++t) {
            threads.emplace_back([&] {
                for (size_t i; (i = next++) < bodies.size();) bodies[i] = f(i);
            });
        }
        for (auto& t : threads) t.join();
    };

    // Each client keeps to one front end, so front ends sharing a database share the clients.
    auto portOf = [&](int client) { return o.ports[static_cast<size_t>(client) % o.ports.size()]; };
    Mails mails;
    mails.scan(o.outbox);
    PhaseResult adds, confirms;
    std::ofstream acknowledged;
    if (!o.acknowledged.empty()) acknowledged.open(o.acknowledged, std::ios::app);
    std::mutex ackMutex;
    int addOk = 0;
    bool ok = true;
    const int32_t base = idtest::kNow + 1000 + o.date;
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::string> bodies;
        const int32_t addDate = base + 2 * r;
        // Signed before the timing: the figures are the server's, not the clients' signing.
        build(bodies, [&](size_t i) {
            idtest::SubmissionParts p;
            p.fields = idtest::sampleFields("Owner " + std::to_string(i));
            p.date = addDate;
            return idtest::formBody(*keys[i], p);
        });
        PhaseResult a = runPhase(o.clients, bodies.size(), [&](size_t i, int client) {
            int status = post(portOf(client), bodies[i]);
            if (status == 200 && acknowledged.is_open()) {
                std::lock_guard<std::mutex> lock(ackMutex);
                acknowledged << ids[i] << " " << addDate << "\n" << std::flush;
            }
            return status;
        });
        addOk += a.statuses[200];
        adds.ms.insert(adds.ms.end(), a.ms.begin(), a.ms.end());
        for (auto [s, n] : a.statuses) adds.statuses[s] += n;
        adds.seconds += a.seconds;
        adds.cpuSeconds += a.cpuSeconds;

        mails.scan(o.outbox);
        build(bodies, [&](size_t i) {
            auto found = mails.latest.find(ids[i]);
            idtest::SubmissionParts p;
            p.action = IdAction::Confirm;
            p.fields = idtest::sampleFields("Owner " + std::to_string(i));
            p.date = addDate + 1;
            if (found != mails.latest.end()) {
                p.code = idtest::codeFor(ids[i], found->second.first, found->second.second);
            }
            return idtest::formBody(*keys[i], p);
        });
        PhaseResult c = runPhase(o.clients, bodies.size(), [&](size_t i, int client) {
            return post(portOf(client), bodies[i]);
        });
        confirms.ms.insert(confirms.ms.end(), c.ms.begin(), c.ms.end());
        for (auto [s, n] : c.statuses) confirms.statuses[s] += n;
        confirms.seconds += c.seconds;
        confirms.cpuSeconds += c.cpuSeconds;
    }
    PhaseResult lookups = runPhase(
        o.clients, static_cast<size_t>(o.lookups),
        [&](size_t i, int client) { return lookup(portOf(client), "/id/" + ids[i % ids.size()]); });
    report("ADD", adds);
    report("CONFIRM", confirms);
    report("lookup", lookups);
    mails.scan(o.outbox);
    if (mails.total != addOk) {
        std::printf("FAILED: %d ADD answered 200 but %d mails\n", addOk, mails.total);
        ok = false;
    }
    if (mails.duplicates != 0) {
        std::printf("FAILED: %d mails repeat numbers\n", mails.duplicates);
        ok = false;
    }
    for (const PhaseResult* p : {&adds, &confirms, &lookups}) {
        if (p->statuses.size() != 1 || !p->statuses.count(200)) ok = false;
    }
    std::printf("%s\n", ok ? "all answered 200, every ADD has its mail, no numbers repeat"
                           : "FAILED: see above");
    return ok ? 0 : 1;
}
