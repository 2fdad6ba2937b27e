#include "platform/running_mark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>

#include "platform/system_info.h"

namespace platform {

namespace {

std::string lockPath(const std::string& name) { return tempFolder() + name + ".running"; }

}  // namespace

// Holders share a lock on a file in the temporary folder; the lock goes with the process.
RunningMark::RunningMark(const std::string& name) {
    int fd = open(lockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return;
    if (flock(fd, LOCK_SH) != 0) {
        close(fd);
        return;
    }
    handle_ = reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
}

RunningMark::~RunningMark() {
    if (handle_ != nullptr) close(static_cast<int>(reinterpret_cast<intptr_t>(handle_) - 1));
}

bool isRunningMarkHeld(const std::string& name) {
    int fd = open(lockPath(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

}  // namespace platform
