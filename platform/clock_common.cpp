#include <atomic>
#include <ctime>

#include "platform/system_info.h"

namespace platform {

namespace {
std::atomic<int64_t> fixedClock{0};
}  // namespace

int64_t nowSeconds() {
    int64_t fixed = fixedClock.load();
    return fixed != 0 ? fixed : static_cast<int64_t>(std::time(nullptr));
}

void fixClockForTests(int64_t seconds) { fixedClock.store(seconds); }

}  // namespace platform
