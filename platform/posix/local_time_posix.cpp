#include <ctime>

#include "platform/files.h"
#include "platform/local_time.h"

namespace platform {

bool fileTimeFromLocalTime(const LocalTime& local, uint64_t& fileTime) {
    // mktime would roll impossible fields over into the next day or month.
    if (!isValidLocalTime(local)) return false;
    struct tm t {};
    t.tm_year = local.year - 1900;
    t.tm_mon = local.month - 1;
    t.tm_mday = local.day;
    t.tm_hour = local.hour;
    t.tm_min = local.minute;
    t.tm_sec = local.second;
    t.tm_isdst = -1;
    time_t seconds = mktime(&t);
    if (seconds == static_cast<time_t>(-1)) return false;
    fileTime = fileTimeFromUnix(static_cast<int64_t>(seconds));
    return true;
}

}  // namespace platform

namespace platform {

namespace {
LocalTime fromTm(const struct tm& t) {
    LocalTime local;
    local.year = t.tm_year + 1900;
    local.month = t.tm_mon + 1;
    local.day = t.tm_mday;
    local.hour = t.tm_hour;
    local.minute = t.tm_min;
    local.second = t.tm_sec > 59 ? 59 : t.tm_sec;  // a leap second shows as :59
    return local;
}
}  // namespace

bool localTimeFromUnix(int64_t seconds, LocalTime& local) {
    time_t s = static_cast<time_t>(seconds);
    struct tm t {};
    if (localtime_r(&s, &t) == nullptr) return false;
    local = fromTm(t);
    return true;
}

LocalTime currentLocalTime() {
    LocalTime local;
    localTimeFromUnix(static_cast<int64_t>(std::time(nullptr)), local);
    return local;
}

}  // namespace platform
