/*
 * Makes a non-blocking IPv4 socket behave like a blocking one with time limits. connect, send and
 * receive try the system call first and, when it cannot finish at once, wait in waitFor, which
 * polls in slices and runs the wait hook between them. send and receive then repeat the call, so
 * its result, not poll's, decides the outcome. create must succeed before connect, as they all
 * work on handle_.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/socket_wait.h"

namespace platform {

namespace {

// Waits until the socket is ready for the events, dispatching between slices. With a limit, gives
// up after limitMs. Returns the revents seen, or 0 when the limit ran out.
short waitFor(int fd, short events, bool limited, unsigned limitMs) {
    const socket_wait::Slices slices(limited, limitMs);
    for (int slice; (slice = slices.next()) > 0;) {
        struct pollfd p {};
        p.fd = fd;
        p.events = events;
        int n = poll(&p, 1, slice);
        if (n > 0) return p.revents;
        // An interrupted poll just uses up its turn. Another failure gives a nonzero result,
        // because callers read 0 as a timeout.
        if (n < 0 && errno != EINTR) return POLLERR;
        socket_wait::dispatch();
    }
    return 0;
}

}  // namespace

bool startSockets() { return true; }

StreamSocket::~StreamSocket() { close(); }

bool StreamSocket::create() {
    close();
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    // Without non-blocking mode a call could stall in the kernel, where no hook runs and no limit
    // applies.
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

bool StreamSocket::connect(const std::string& host, uint16_t port, unsigned timeoutMs) {
    if (!isOpen()) return false;
    const int fd = static_cast<int>(handle_);
    struct addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        return false;
    }
    struct sockaddr_in address {};
    // Only the first address found is tried. No service name was looked up, so the port is filled
    // in afterwards.
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    // An interrupted connect goes on in the background, so it is waited for like one in progress.
    if (errno != EINPROGRESS && errno != EINTR) return false;
    // The system reports the outcome of a connect in progress, success or failure, when it ends.
    short seen = waitFor(fd, POLLOUT, timeoutMs != 0, timeoutMs);
    if (!(seen & (POLLOUT | POLLERR | POLLHUP))) return false;
    // Readiness says only that the attempt ended; SO_ERROR tells whether it succeeded.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    return error == 0;
}

int StreamSocket::send(const void* data, size_t size, unsigned timeoutMs) {
    if (!isOpen()) return -1;
    const int fd = static_cast<int>(handle_);
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE,
        // which by default ends the process.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) return static_cast<int>(n);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
        if (n == 0 && size == 0) return 0;
        if (waitFor(fd, POLLOUT, true, timeoutMs) == 0) return -1;
    }
}

int StreamSocket::receive(void* buffer, size_t size, unsigned timeoutMs) {
    if (!isOpen()) return kReceiveFailed;
    const int fd = static_cast<int>(handle_);
    for (;;) {
        ssize_t n = ::recv(fd, buffer, size, 0);
        if (n >= 0) return static_cast<int>(n);
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return kReceiveFailed;
        // The limit starts afresh with each wait.
        if (waitFor(fd, POLLIN, true, timeoutMs) == 0) return kReceiveTimedOut;
    }
}

void StreamSocket::close() {
    if (!isOpen()) return;
    ::close(static_cast<int>(handle_));
    // Forgetting the handle keeps a second close, or the destructor, from closing a reused
    // descriptor number.
    handle_ = kNoHandle;
}

}  // namespace platform
