#include <ctime>

#include "platform/files.h"
#include "platform/local_time.h"

namespace platform {

namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

bool fileTimeFromLocalTime(const LocalTime& local, uint64_t& fileTime) {
    // mktime would roll impossible fields over into the next day or month; Windows refuses them,
    // and so do we.
    if (local.year < 1601 || local.month < 1 || local.month > 12 || local.day < 1 ||
        local.day > daysInMonth(local.year, local.month) || local.hour < 0 || local.hour > 23 ||
        local.minute < 0 || local.minute > 59 || local.second < 0 || local.second > 59) {
        return false;
    }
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
