// Wall-clock times of the local time zone, as older file formats store them.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 1980;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to the month's length
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Converts a local wall-clock time of the current time zone, with the daylight-saving rule in
// force on that date, to a file time (100-ns units since 1601-01-01 UTC). False for a date or time
// that does not exist (month 0, February 30th, second 60) or cannot be converted.
bool fileTimeFromLocalTime(const LocalTime& local, uint64_t& fileTime);

// The local wall-clock time of a file time in the current time zone, with the daylight-saving rule
// in force on that date. False when it cannot be converted.
bool localTimeFromFileTime(uint64_t fileTime, LocalTime& local);

// True for a date from 1601 on and a time of day that exist on the calendar.
bool isValidLocalTime(const LocalTime& local);

}  // namespace platform
