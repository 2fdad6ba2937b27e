// Windows Sockets 1.1 (wsock32): the sockets are non-blocking underneath, so that every wait can be
// cut into slices with the window messages dispatched between them.
#include "platform/socket.h"

#include <winsock.h>

#include <cstring>

#include "platform/socket_wait.h"

namespace platform {

namespace {

// Carries StreamSocket's TCP traffic for a client over one Winsock handle kept in handle_.
// startSockets must have succeeded first, since Winsock refuses calls before WSAStartup. create
// then opens the handle, and connect, send and receive each try the operation at once and turn to
// waitFor only when wouldBlock says the error was temporary. close, which create and the
// destructor also call, gives the handle back.
enum class Ready { No, Yes, Failed };

// Waits until the socket can be read (forWrite false) or written, dispatching between slices. With
// a limit, gives up after limitMs. A socket in the exception set has failed to connect.
Ready waitFor(SOCKET s, bool forWrite, bool limited, unsigned limitMs) {
    const socket_wait::Slices slices(limited, limitMs);
    for (int slice; (slice = slices.next()) > 0;) {
        // select overwrites the sets with its result, so both are filled afresh for each slice.
        fd_set ready;
        fd_set failed;
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(s, &ready);
        FD_SET(s, &failed);
        timeval tv{};
        tv.tv_sec = 0;
        // The slice counts milliseconds and tv_usec microseconds: a slice of 50 becomes 50000.
        tv.tv_usec = slice * 1000L;
        int n = select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, &failed, &tv);
        if (n == SOCKET_ERROR) return Ready::Failed;
        // The exception set is looked at first, so a socket marked in both sets counts as failed.
        if (n > 0) return FD_ISSET(s, &failed) ? Ready::Failed : Ready::Yes;
        socket_wait::dispatch();
    }
    return Ready::No;
}

bool wouldBlock() {
    int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS || error == WSAEINTR;
}

}  // namespace

bool startSockets() {
    // The static runs WSAStartup once per process, and later calls return that first result, a
    // failure included.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(1, 1), &data) == 0;
    }();
    return started;
}

StreamSocket::~StreamSocket() { close(); }

bool StreamSocket::create() {
    close();
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return false;
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) == SOCKET_ERROR) {
        // handle_ is not set yet, so close would not free this socket; it must be freed here.
        closesocket(s);
        return false;
    }
    handle_ = static_cast<intptr_t>(s);
    return true;
}

bool StreamSocket::connect(const std::string& host, uint16_t port, unsigned timeoutMs) {
    if (!isOpen() || host.empty()) return false;
    const SOCKET s = static_cast<SOCKET>(handle_);
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    unsigned long dotted = inet_addr(host.c_str());
    if (dotted != INADDR_NONE) {
        address.sin_addr.s_addr = dotted;
    } else {
        const hostent* entry = gethostbyname(host.c_str());
        if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list ||
            !entry->h_addr_list[0]) {
            return false;
        }
        std::memcpy(&address.sin_addr, entry->h_addr_list[0], sizeof address.sin_addr);
    }
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    if (!wouldBlock()) return false;
    // A limit of 0 makes connect wait without end, whereas send and receive pass 0 on as a real
    // limit.
    if (waitFor(s, true, timeoutMs != 0, timeoutMs) != Ready::Yes) return false;
    // SO_ERROR holds the outcome of the finished attempt; only 0 means connected.
    int error = 0;
    int length = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) {
        return false;
    }
    return error == 0;
}

int StreamSocket::send(const void* data, size_t size, unsigned timeoutMs) {
    if (!isOpen()) return -1;
    const SOCKET s = static_cast<SOCKET>(handle_);
    if (size == 0) return 0;
    const int piece = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    for (;;) {
        int n = ::send(s, static_cast<const char*>(data), piece, 0);
        // May be fewer bytes than asked for; the caller sends the rest with another call.
        if (n > 0) return n;
        if (n == SOCKET_ERROR && !wouldBlock()) return -1;
        if (waitFor(s, true, true, timeoutMs) != Ready::Yes) return -1;
    }
}

int StreamSocket::receive(void* buffer, size_t size, unsigned timeoutMs) {
    if (!isOpen()) return kReceiveFailed;
    const SOCKET s = static_cast<SOCKET>(handle_);
    const int piece = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    for (;;) {
        int n = ::recv(s, static_cast<char*>(buffer), piece, 0);
        // For a size above 0, a result of 0 means the peer has closed the connection.
        if (n >= 0) return n;
        if (!wouldBlock()) return kReceiveFailed;
        Ready r = waitFor(s, false, true, timeoutMs);
        if (r == Ready::No) return kReceiveTimedOut;
        if (r == Ready::Failed) return kReceiveFailed;
    }
}

void StreamSocket::close() {
    if (!isOpen()) return;
    closesocket(static_cast<SOCKET>(handle_));
    handle_ = kNoHandle;
}

}  // namespace platform
