/*
 * Converts between Unix seconds and Windows file times by scaling and shifting the epoch, in
 * signed arithmetic so that times before 1970 work: -1 gives 116444735990000000.
 */
#include "platform/files.h"

namespace platform {

namespace {
// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kEpochDifference = 116444736000000000ULL;
constexpr uint64_t kTicksPerSecond = 10000000ULL;
}  // namespace

uint64_t fileTimeFromUnix(int64_t seconds) {
    return static_cast<uint64_t>(seconds * static_cast<int64_t>(kTicksPerSecond) +
                                 static_cast<int64_t>(kEpochDifference));
}

// Division drops fractions of a second towards zero.
int64_t unixFromFileTime(uint64_t fileTime) {
    return (static_cast<int64_t>(fileTime) - static_cast<int64_t>(kEpochDifference)) /
           static_cast<int64_t>(kTicksPerSecond);
}

}  // namespace platform
