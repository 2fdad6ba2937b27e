/*
 * Turns SIGINT, SIGTERM and SIGHUP into a flag that running work can poll; the handler only stores
 * an atomic, and nothing resets it.
 */
#include <signal.h>

#include <atomic>

#include "platform/interrupt.h"

namespace platform {

namespace {
std::atomic<bool> requested{false};
extern "C" void onInterrupt(int) { requested.store(true); }
}  // namespace

void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool interruptRequested() { return requested.load(); }

}  // namespace platform
