/*
 * Converts between local calendar fields and file times by way of whole Unix seconds, using the
 * process's time zone. Parts of a second are lost on the way.
 */
#include <ctime>

#include "platform/files.h"
#include "platform/local_time.h"

namespace platform {

bool fileTimeFromLocalTime(const LocalTime& local, uint64_t& fileTime) {
    // mktime would roll impossible fields over into the next day or month.
    if (!isValidLocalTime(local)) return false;
    struct tm t {};
    // tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    t.tm_year = local.year - 1900;
    t.tm_mon = local.month - 1;
    t.tm_mday = local.day;
    t.tm_hour = local.hour;
    t.tm_min = local.minute;
    t.tm_sec = local.second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    time_t seconds = mktime(&t);
    if (seconds == static_cast<time_t>(-1)) return false;
    fileTime = fileTimeFromUnix(static_cast<int64_t>(seconds));
    return true;
}

bool localTimeFromFileTime(uint64_t fileTime, LocalTime& local) {
    time_t seconds = static_cast<time_t>(unixFromFileTime(fileTime));
    struct tm t {};
    if (localtime_r(&seconds, &t) == nullptr) return false;
    local.year = t.tm_year + 1900;
    local.month = t.tm_mon + 1;
    local.day = t.tm_mday;
    local.hour = t.tm_hour;
    local.minute = t.tm_min;
    local.second = t.tm_sec;
    return true;
}

}  // namespace platform
