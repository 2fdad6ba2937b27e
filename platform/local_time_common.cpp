/*
 * Checks a local date and time against the Gregorian calendar, leap years included: February 29th
 * passes in 2000 but not in 1900.
 */
#include "platform/local_time.h"

namespace platform {

namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

bool isValidLocalTime(const LocalTime& local) {
    // The month is tested before daysInMonth runs, since it indexes the table with month - 1
    // unchecked.
    return local.year >= 1601 && local.month >= 1 && local.month <= 12 && local.day >= 1 &&
           local.day <= daysInMonth(local.year, local.month) && local.hour >= 0 &&
           local.hour <= 23 && local.minute >= 0 && local.minute <= 59 && local.second >= 0 &&
           local.second <= 59;
}

}  // namespace platform
