#include "platform/local_time.h"

#include <windows.h>

#include "platform/files.h"

namespace platform {

bool fileTimeFromLocalTime(const LocalTime& local, uint64_t& fileTime) {
    SYSTEMTIME wall{};
    wall.wYear = static_cast<WORD>(local.year);
    wall.wMonth = static_cast<WORD>(local.month);
    wall.wDay = static_cast<WORD>(local.day);
    wall.wHour = static_cast<WORD>(local.hour);
    wall.wMinute = static_cast<WORD>(local.minute);
    wall.wSecond = static_cast<WORD>(local.second);
    // Not every SystemTimeToFileTime checks the day against the month's length.
    if (!isValidLocalTime(local)) return false;
    SYSTEMTIME utc;
    FILETIME ft;
    // Uses the daylight-saving rule of the date itself, not the one in force today.
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &wall, &utc) ||
        !SystemTimeToFileTime(&utc, &ft)) {
        return false;
    }
    fileTime = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return true;
}

}  // namespace platform

namespace platform {

namespace {
LocalTime fromSystemTime(const SYSTEMTIME& st) {
    LocalTime local;
    local.year = st.wYear;
    local.month = st.wMonth;
    local.day = st.wDay;
    local.hour = st.wHour;
    local.minute = st.wMinute;
    local.second = st.wSecond;
    return local;
}
}  // namespace

LocalTime currentLocalTime() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return fromSystemTime(st);
}

bool localTimeFromUnix(int64_t seconds, LocalTime& local) {
    if (seconds < 0) return false;
    uint64_t units = fileTimeFromUnix(seconds);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(units);
    ft.dwHighDateTime = static_cast<DWORD>(units >> 32);
    SYSTEMTIME utc, wall;
    // The rule of the date itself, as fileTimeFromLocalTime uses it the other way round.
    if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &wall))
        return false;
    local = fromSystemTime(wall);
    return true;
}

}  // namespace platform
