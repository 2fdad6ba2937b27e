#include "idservice/http_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "idservice/lookup_pages.h"
#include "idservice/rate_limiter.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the log line of the request on this thread says besides the request line.
struct RequestLog {
    Clock::time_point start;
    std::string action = "-";
    std::string id = "-";
};
thread_local RequestLog tRequestLog;
// Set while the accepting thread itself answers a connection it has no room for.
thread_local bool tRejecting = false;

std::string peerOf(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "-";
    char text[INET6_ADDRSTRLEN] = "-";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr, text,
                  sizeof text);
    }
    return text;
}

// A socket stream whose reads end at a deadline for the whole request as well as after a silence,
// so a client sending a byte a second cannot hold a thread.
class DeadlineStream : public httplib::Stream {
  public:
    DeadlineStream(int fd, Clock::time_point deadline, int idleSeconds)
        : fd_(fd), deadline_(deadline), idle_(std::chrono::seconds(idleSeconds)) {}

    bool is_readable() const override { return wait(POLLIN); }
    bool is_writable() const override { return wait(POLLOUT); }
    ssize_t read(char* ptr, size_t size) override {
        if (!wait(POLLIN)) return -1;
        ssize_t n;
        do n = recv(fd_, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        return n;
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!wait(POLLOUT)) return -1;
        ssize_t n;
        do n = send(fd_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peerOf(fd_);
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip.assign(1, '-');
        port = 0;
    }
    socket_t socket() const override { return fd_; }

  private:
    bool wait(short events) const {
        while (true) {
            auto now = Clock::now();
            // Writing the reply may take a little past the reading deadline.
            auto limit = events == POLLOUT ? now + idle_ : std::min(deadline_, now + idle_);
            if (limit <= now) return false;
            int ms = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(limit - now).count() + 1);
            pollfd p{fd_, events, 0};
            int rc = poll(&p, 1, ms);
            if (rc > 0) return true;
            if (rc == 0) return false;
            if (errno != EINTR) return false;
        }
    }
    int fd_;
    Clock::time_point deadline_;
    Clock::duration idle_;
};

// Closes after the reply without resetting it: what the client still sends is read and dropped
// for a moment, so its unread bytes do not turn the close into a reset before it read the reply.
void closeGently(int fd) {
    shutdown(fd, SHUT_WR);
    const auto until = Clock::now() + std::chrono::seconds(1);
    char sink[16384];
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) break;
        if (recv(fd, sink, sizeof sink, 0) <= 0) break;
    }
    close(fd);
}

void sendAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Answers the connections there is no room for: 503 at once, then each socket is kept a moment,
// its input read and dropped, so the reply is not lost to a reset when the client's request
// arrives after it. One thread serves them all, so a flood of connections costs no threads.
class Rejecter {
  public:
    Rejecter() : thread_([this] { run(); }) {}
    ~Rejecter() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        thread_.join();
        for (const Held& h : held_) close(h.fd);
        for (int fd : incoming_) close(fd);
    }
    void reject(int fd) {
        static const std::string kReply =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Connection: close\r\nContent-Length: 69\r\n\r\n"
            "The Signature ID Server is busy. Please try again in a few minutes.\r\n";
        sendAll(fd, kReply);
        shutdown(fd, SHUT_WR);
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.push_back(fd);
    }

  private:
    struct Held {
        int fd;
        Clock::time_point until;
    };
    void run() {
        while (true) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) return;
                for (int fd : incoming_)
                    held_.push_back({fd, Clock::now() + std::chrono::seconds(2)});
                incoming_.clear();
            }
            std::vector<pollfd> polls;
            for (const Held& h : held_) polls.push_back({h.fd, POLLIN, 0});
            poll(polls.data(), polls.size(), 100);
            const auto now = Clock::now();
            std::vector<Held> keep;
            for (size_t i = 0; i < held_.size(); ++i) {
                bool done = now >= held_[i].until;
                if (!done && (polls[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    char sink[4096];
                    done = recv(held_[i].fd, sink, sizeof sink, MSG_DONTWAIT) <= 0;
                }
                if (done) {
                    close(held_[i].fd);
                } else {
                    keep.push_back(held_[i]);
                }
            }
            held_.swap(keep);
        }
    }
    std::mutex mutex_;
    std::vector<int> incoming_;
    std::vector<Held> held_;
    bool stopping_ = false;
    std::thread thread_;
};

// A pool that hands a connection to the rejecter, on the accepting thread, when more connections
// wait than the limit allows, instead of queueing without end.
class BoundedPool : public httplib::ThreadPool {
  public:
    BoundedPool(size_t threads, size_t limit) : httplib::ThreadPool(threads), limit_(limit) {}
    void enqueue(std::function<void()> fn) override {
        if (waiting_.load() >= limit_) {
            tRejecting = true;
            fn();
            tRejecting = false;
            return;
        }
        ++waiting_;
        httplib::ThreadPool::enqueue([this, fn = std::move(fn)] {
            fn();
            --waiting_;
        });
    }

  private:
    size_t limit_;
    std::atomic<size_t> waiting_{0};
};

std::string utcNow() {
    time_t t = time(nullptr);
    struct tm utc;
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// What a client put into the path stays on its log line.
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text.substr(0, 200))
        out += (c > ' ' && c < 0x7F) ? static_cast<char>(c) : '?';
    return out.empty() ? "-" : out;
}

const char* reasonOf(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

}  // namespace

class HttpService::Server : public httplib::Server {
  public:
    Server(Directory& directory, EntryStore& store, ServiceLimits limits,
           std::function<void(const std::string&)> log, RevocationList* revocationList)
        : directory_(directory),
          revocationList_(revocationList),
          store_(store),
          limits_(limits),
          limiter_(limits.requestsPerMinute),
          log_(std::move(log)) {
        new_task_queue = [this] {
            return new BoundedPool(limits_.threads, limits_.maxConnections);
        };
        set_payload_max_length(limits_.maxBodyBytes);
        set_keep_alive_max_count(1);
        routes();
    }

    // The library listens with a backlog of a few connections; a burst of clients would see
    // their connections dropped and retried a second later.
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

  private:
    bool process_and_close_socket(socket_t sock) override {
        tRequestLog = RequestLog{Clock::now()};
        if (tRejecting) {
            log_(utcNow() + " " + peerOf(sock) + " - - - - 503 0ms (too many connections)");
            rejecter_.reject(sock);
            return true;
        }
        DeadlineStream stream(sock, Clock::now() + std::chrono::seconds(limits_.requestSeconds),
                              limits_.idleSeconds);
        bool closed = false;
        bool ok = process_request(stream, true, closed,
                                  [&](httplib::Request& req) { req.remote_addr = peerOf(sock); });
        closeGently(sock);
        return ok;
    }

    void text(httplib::Response& res, int status, const std::string& body) {
        res.status = status;
        res.set_content(body.empty() || body.back() == '\n' ? body : body + "\r\n",
                        "text/plain; charset=utf-8");
    }

    void routes() {
        set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (!limiter_.allow(req.remote_addr, static_cast<int64_t>(time(nullptr)))) {
                text(res, 429,
                     "Too many requests from your address. Please wait a minute and "
                     "try again.");
                return HandlerResponse::Handled;
            }
            return HandlerResponse::Unhandled;
        });
        Post(kSubmitPath, [this](const httplib::Request& req, httplib::Response& res) {
            Reply reply = directory_.submit(req.body);
            tRequestLog.action = reply.action;
            tRequestLog.id = reply.id;
            text(res, reply.status, reply.text);
        });
        Get(R"(/id/([A-Za-z0-9-]{1,64}))",
            [this](const httplib::Request& req, httplib::Response& res) {
                const std::string id = req.matches[1];
                tRequestLog.action = "LOOKUP";
                tRequestLog.id = id;
                const bool html =
                    req.get_param_value("format") == "html" ||
                    (req.get_param_value("format") != "json" &&
                     req.get_header_value("Accept").find("text/html") != std::string::npos);
                Entry entry;
                StoreStatus status = store_.find(id, entry);
                if (status == StoreStatus::Unavailable) {
                    text(res, 503, "The Signature ID Server cannot read its entries just now.");
                    return;
                }
                if (status == StoreStatus::NotFound || !isPublic(entry)) {
                    res.status = 404;
                    if (html) {
                        res.set_content(unknownIdHtml(id), "text/html; charset=utf-8");
                    } else {
                        res.set_content("{\"id\":\"" + id + "\",\"error\":\"unknown\"}\n",
                                        "application/json");
                    }
                    return;
                }
                res.status = 200;
                if (html) {
                    res.set_content(entryHtml(entry), "text/html; charset=utf-8");
                } else {
                    res.set_content(entryJson(entry), "application/json");
                }
            });
        Get(R"(/certificates/([A-Za-z0-9-]{1,64})\.cer)",
            [this](const httplib::Request& req, httplib::Response& res) {
                const std::string id = req.matches[1];
                tRequestLog.action = "CERTIFICATE";
                tRequestLog.id = id;
                Entry entry;
                StoreStatus status = store_.find(id, entry);
                if (status == StoreStatus::Unavailable) {
                    text(res, 503, "The Signature ID Server cannot read its entries just now.");
                    return;
                }
                if (status == StoreStatus::NotFound ||
                    entry.certificateState != CertificateState::Issued) {
                    text(res, 404, "No certificate has been issued for signature " + id + ".");
                    return;
                }
                res.status = 200;
                res.set_content(entry.certificate, "application/x-x509-ca-cert");
            });
        Get("/revoked", [this](const httplib::Request&, httplib::Response& res) {
            tRequestLog.action = "REVOKED";
            std::vector<RevokedId> ids;
            if (store_.revoked(ids) != StoreStatus::Ok) {
                text(res, 503, "The Signature ID Server cannot read its entries just now.");
                return;
            }
            res.status = 200;
            res.set_content(revokedText(ids), "text/plain; charset=utf-8");
        });
        Get("/revoked.txt", [this](const httplib::Request&, httplib::Response& res) {
            tRequestLog.action = "REVOKED";
            if (!revocationList_) {
                text(res, 404, "This server keeps no signed revocation list.");
                return;
            }
            std::vector<RevokedId> ids;
            std::string list;
            if (store_.revoked(ids) != StoreStatus::Ok ||
                !revocationList_->current(ids, static_cast<int64_t>(time(nullptr)), list)) {
                text(res, 503, "The Signature ID Server cannot make its revocation list just now.");
                return;
            }
            res.status = 200;
            res.set_content(list, "text/plain; charset=utf-8");
        });
        Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
            tRequestLog.action = "HEALTH";
            if (store_.ping() == StoreStatus::Ok) {
                text(res, 200, "ok");
            } else {
                text(res, 503, "storage unavailable");
            }
        });
        set_error_handler([this](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return;
            if (res.status == 413) {
                text(res, 413, "Too much data was sent. Please enter less and try again.");
            } else if (res.status == 404) {
                text(res, 404, "There is nothing at this address.");
            } else {
                text(res, res.status,
                     std::string(reasonOf(res.status)) + ". The request could not be read.");
            }
        });
        set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                                                  tRequestLog.start)
                                .count();
            // The path only: a query or a body may hold what a log must not.
            log_(utcNow() + " " + (req.remote_addr.empty() ? "-" : req.remote_addr) + " " +
                 (req.method.empty() ? "-" : req.method) + " " + printable(req.path) + " " +
                 tRequestLog.action + " " + printable(tRequestLog.id) + " " +
                 std::to_string(res.status) + " " + std::to_string(ms) + "ms");
        });
    }

    Directory& directory_;
    RevocationList* revocationList_;
    EntryStore& store_;
    ServiceLimits limits_;
    RateLimiter limiter_;
    std::function<void(const std::string&)> log_;
    Rejecter rejecter_;
};

HttpService::HttpService(Directory& directory, EntryStore& store, ServiceLimits limits,
                         std::function<void(const std::string&)> log,
                         RevocationList* revocationList)
    : server_(std::make_unique<Server>(directory, store, limits, std::move(log), revocationList)) {}

HttpService::~HttpService() = default;

int HttpService::bind(const std::string& host, int port) {
    int bound = port == 0 ? server_->bind_to_any_port(host)
                          : (server_->bind_to_port(host, port) ? port : -1);
    if (bound > 0) server_->widenBacklog();
    return bound;
}

bool HttpService::run() { return server_->listen_after_bind(); }

void HttpService::stop() { server_->stop(); }
