// A blocking TCP stream for the HTTP client. Every wait is cut into short slices, and between them
// the calling thread's waiting window messages are dispatched through the wait hook, so a window
// stays alive while its thread waits on the network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Starts the socket library once per process (Windows Sockets 1.1; nothing elsewhere). Later calls
// return the first call's outcome. A failure shows up as a socket that cannot be created.
bool startSockets();

// The hook that dispatches the calling thread's waiting window messages. The windowed signer sets
// it at start-up; without one (console, tests) waiting does nothing else.
void setSocketWaitHook(std::function<void()> hook);

// Waits, dispatching window messages through the hook while it does.
void waitDispatching(unsigned milliseconds);

// Outcomes of StreamSocket::receive besides a byte count.
inline constexpr int kReceiveClosed = 0;
inline constexpr int kReceiveFailed = -1;
inline constexpr int kReceiveTimedOut = -2;

class StreamSocket {
  public:
    StreamSocket() = default;
    ~StreamSocket();
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    // Makes the socket; false when the system cannot.
    bool create();
    // Resolves the host name (or dotted address) and connects. With timeoutMs 0 only the system's
    // own connect limits apply; otherwise the connect gives up after timeoutMs. False when the name
    // is unknown, the connection is refused or unreachable, or the time ran out.
    bool connect(const std::string& host, uint16_t port, unsigned timeoutMs = 0);
    // Sends up to size bytes, waiting at most timeoutMs for room. Returns the count sent (at
    // least 1 unless size is 0), or -1 when the connection failed or the wait ran out.
    int send(const void* data, size_t size, unsigned timeoutMs);
    // Receives up to size bytes, waiting at most timeoutMs for the first of them. Returns the
    // count, kReceiveClosed when the peer has closed, kReceiveFailed or kReceiveTimedOut.
    int receive(void* buffer, size_t size, unsigned timeoutMs);
    // Closes the connection; the destructor does it too.
    void close();
    bool isOpen() const { return handle_ != kNoHandle; }

  private:
    static constexpr intptr_t kNoHandle = -1;
    intptr_t handle_ = kNoHandle;
};

}  // namespace platform
