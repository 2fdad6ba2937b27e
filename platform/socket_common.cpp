/*
 * Keeps the process-wide wait hook and cuts waits into slices, so that waiting code alternates
 * between a short wait and dispatch.
 */
#include "platform/socket.h"

#include <functional>
#include <thread>
#include <utility>

#include "platform/socket_wait.h"

namespace platform {

namespace {

// How long one wait lasts before the window messages get their turn.
constexpr int kSliceMs = 50;

// A function-local static is built on first use, so the hook can be set even during static
// initialization.
std::function<void()>& waitHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

namespace socket_wait {

void dispatch() {
    if (waitHook()) waitHook()();
}

Slices::Slices(bool limited, unsigned limitMs)
    : limited_(limited),
      deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs)) {}

int Slices::next() const {
    if (!limited_) return kSliceMs;
    // Measured against a fixed deadline, so time spent in the hook counts too: a limit of 120
    // gives about 50, 50 and 20. Less than a whole millisecond left rounds to 0 and ends the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline_ - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return 0;
    return left < kSliceMs ? static_cast<int>(left) : kSliceMs;
}

}  // namespace socket_wait

void setSocketWaitHook(std::function<void()> hook) { waitHook() = std::move(hook); }

void waitDispatching(unsigned milliseconds) {
    const socket_wait::Slices slices(true, milliseconds);
    for (int slice; (slice = slices.next()) > 0;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        socket_wait::dispatch();
    }
}

}  // namespace platform
