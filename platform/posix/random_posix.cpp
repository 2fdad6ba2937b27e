/*
 * Fills a buffer from the kernel's random source, carrying on after short reads and signals; after
 * false it may be only partly filled.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "platform/random.h"

namespace platform {

bool systemRandom(void* bytes, size_t count) {
    auto* out = static_cast<uint8_t*>(bytes);
    while (count > 0) {
        ssize_t n = getrandom(out, count, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace platform
