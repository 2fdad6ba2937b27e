#include <windows.h>
// After windows.h: the declarations need its types.
#include <ntsecapi.h>

#include <cstdint>

#include "platform/random.h"

namespace platform {

bool systemRandom(void* bytes, size_t count) {
    // RtlGenRandom takes at most a ULONG per call.
    auto* out = static_cast<uint8_t*>(bytes);
    while (count > 0) {
        ULONG chunk = count > 0x10000 ? 0x10000 : static_cast<ULONG>(count);
        if (!RtlGenRandom(out, chunk)) return false;
        out += chunk;
        count -= chunk;
    }
    return true;
}

}  // namespace platform
