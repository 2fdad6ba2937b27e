#include "platform/local_time.h"

#include <windows.h>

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

bool localTimeFromFileTime(uint64_t fileTime, LocalTime& local) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(fileTime);
    ft.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    SYSTEMTIME utc;
    SYSTEMTIME wall;
    // The rule of the date itself, as the conversion the other way round uses.
    if (!FileTimeToSystemTime(&ft, &utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &wall)) {
        return false;
    }
    local.year = wall.wYear;
    local.month = wall.wMonth;
    local.day = wall.wDay;
    local.hour = wall.wHour;
    local.minute = wall.wMinute;
    local.second = wall.wSecond;
    return true;
}

}  // namespace platform
