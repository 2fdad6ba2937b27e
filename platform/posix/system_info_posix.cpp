/*
 * Answers questions about the user, folders, program and processors from the system, with a
 * fallback where a source may give nothing. The functions share no state and can be called in any
 * order.
 */
#include "platform/system_info.h"

#include <cstdlib>
#include <pwd.h>
#include <sched.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace platform {

std::string userName() {
    if (const struct passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) {
        return pw->pw_name;
    }
    const char* user = std::getenv("USER");
    return user ? user : "";
}

std::string tempFolder() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, which also keeps back() off an empty string.
    std::string folder = (dir && *dir) ? dir : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string windowsFolder() { return "/etc/"; }

std::string programPath() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    // readlink adds no terminating zero, so the length comes from its result.
    return std::string(buffer, static_cast<size_t>(n));
}

unsigned processorsAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    // Reached when the affinity mask cannot be read; hardware_concurrency may itself return 0.
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

void sleepMilliseconds(unsigned milliseconds) {
    struct timespec ts {};
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    nanosleep(&ts, nullptr);
}

}  // namespace platform
