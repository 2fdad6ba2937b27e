#include "idservice/http_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "idservice/lookup_pages.h"
#include "idservice/rate_limiter.h"

namespace {

using Clock = std::chrono::steady_clock;

// A client between requests on an open connection sends its next one at once; one silent this
// long gives its thread to a connection waiting for one.
constexpr auto kYieldWhenIdleFor = std::chrono::milliseconds(100);

// What the log line of the request on this thread says besides the request line.
struct RequestLog {
    Clock::time_point start;
    std::string action = "-";
    std::string id = "-";
    bool keepOpen = false;  // the reply leaves the connection open for the client's next request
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
// so a client sending a byte a second cannot hold a thread. One serves every request of a
// connection, each with its own deadline.
class DeadlineStream : public httplib::Stream {
  public:
    DeadlineStream(int fd, const std::string& peer, int idleSeconds)
        : fd_(fd), peer_(peer), idle_(std::chrono::seconds(idleSeconds)) {}

    void beginRequest(Clock::time_point deadline) { deadline_ = deadline; }
    // Whether bytes of a next request were read with the last one.
    bool hasBuffered() const { return begin_ < end_; }

    bool is_readable() const override { return hasBuffered() || wait(POLLIN); }
    bool is_writable() const override { return wait(POLLOUT); }
    ssize_t read(char* ptr, size_t size) override {
        if (!out_.empty() && !flush()) return -1;
        // The library reads a request's head a byte at a time: from a buffer, filled a socket
        // read at a time.
        if (!hasBuffered()) {
            if (size >= sizeof buffer_) return receive(ptr, size);
            ssize_t n = receive(buffer_, sizeof buffer_);
            if (n <= 0) return n;
            begin_ = 0;
            end_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_ + begin_, n);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }
    // A reply's head and body are written apart; they leave together, in one send, when the
    // request is done or before the next read.
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    bool flush() {
        size_t done = 0;
        while (done < out_.size()) {
            ssize_t n =
                send(fd_, out_.data() + done, out_.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else if (n < 0 && errno != EINTR &&
                       ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait(POLLOUT))) {
                break;
            }
        }
        const bool sent = done == out_.size();
        out_.clear();
        return sent;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_;
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip.assign(1, '-');
        port = 0;
    }
    socket_t socket() const override { return fd_; }

  private:
    // What the socket has now, or what arrives before the deadline and within the silence.
    ssize_t receive(char* ptr, size_t size) {
        if (Clock::now() >= deadline_) return -1;
        while (true) {
            ssize_t n = recv(fd_, ptr, size, MSG_DONTWAIT);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait(POLLIN)) return -1;
        }
    }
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
    const std::string& peer_;
    Clock::time_point deadline_;
    Clock::duration idle_;
    char buffer_[4096];
    size_t begin_ = 0;
    size_t end_ = 0;
    std::string out_;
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
        ++queued_;
        httplib::ThreadPool::enqueue([this, fn = std::move(fn)] {
            --queued_;
            fn();
            --waiting_;
        });
    }
    // Connections accepted that no thread serves yet.
    bool hasQueued() const { return queued_.load() > 0; }

  private:
    size_t limit_;
    std::atomic<size_t> waiting_{0};
    std::atomic<size_t> queued_{0};
};

bool equalsIgnoringCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether a request may leave its connection open: only a lookup without a body from a client
// that keeps connections by default and did not ask to close. A form post, and every HTTP/1.0
// client, gets its reply and the close it reads to.
bool asksToKeepOpen(const httplib::Request& req) {
    return req.version == "HTTP/1.1" && (req.method == "GET" || req.method == "HEAD") &&
           !equalsIgnoringCase(req.get_header_value("Connection"), "close") &&
           !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding");
}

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
            pool_ = new BoundedPool(limits_.threads, limits_.maxConnections);
            return pool_;
        };
        set_payload_max_length(limits_.maxBodyBytes);
        // What the Keep-Alive header of a reply on an open connection says.
        set_keep_alive_max_count(limits_.keepAliveRequests);
        set_keep_alive_timeout(limits_.keepAliveSeconds);
        routes();
    }

    // The library listens with a backlog of a few connections; a burst of clients would see
    // their connections dropped and retried a second later.
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

  private:
    bool process_and_close_socket(socket_t sock) override {
        tRequestLog = RequestLog{Clock::now()};
        const std::string peer = peerOf(sock);
        if (tRejecting) {
            log_(utcNow() + " " + peer + " - - - - 503 0ms (too many connections)");
            rejecter_.reject(sock);
            return true;
        }
        // A reply goes out in two writes, head and body; unbatched, the body does not wait for
        // the client's delayed acknowledgement of the head.
        const int on = 1;
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        bool ok = true;
        DeadlineStream stream(sock, peer, limits_.idleSeconds);
        for (size_t served = 1;; ++served) {
            stream.beginRequest(Clock::now() + std::chrono::seconds(limits_.requestSeconds));
            const bool last = served >= limits_.keepAliveRequests;
            bool closed = false;
            ok = process_request(stream, last, closed, [&](httplib::Request& req) {
                req.remote_addr = peer;
                tRequestLog.keepOpen =
                    !last && asksToKeepOpen(req) && !pool_->hasQueued() && !stopping();
                // The reply tells the client the connection closes after it.
                if (!tRequestLog.keepOpen) {
                    req.headers.erase("Connection");
                    req.headers.emplace("Connection", "close");
                }
            });
            if (!stream.flush()) ok = false;
            if (!ok || closed || !tRequestLog.keepOpen || !nextRequestArrives(stream, sock)) break;
            tRequestLog = RequestLog{Clock::now()};
        }
        closeGently(sock);
        return ok;
    }

    bool stopping() const { return svr_sock_ == INVALID_SOCKET; }

    // Waits on an open connection for the client's next request: false once it stays silent for
    // the keep-alive time, or for a moment while other connections wait for a thread, or when
    // the service stops.
    bool nextRequestArrives(const DeadlineStream& stream, int fd) {
        if (stream.hasBuffered()) return true;
        const auto idleSince = Clock::now();
        const auto until = idleSince + std::chrono::seconds(limits_.keepAliveSeconds);
        while (!stopping()) {
            const auto now = Clock::now();
            if (now >= until) return false;
            if (pool_->hasQueued() && now - idleSince >= kYieldWhenIdleFor) return false;
            pollfd p{fd, POLLIN, 0};
            int rc = poll(&p, 1, 20);
            if (rc > 0) return true;
            if (rc < 0 && errno != EINTR) return false;
        }
        return false;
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
    BoundedPool* pool_ = nullptr;  // owned by the library's server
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
