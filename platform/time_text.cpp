/*
 * Turns a count of seconds since 1970 into English date text in UTC, splitting it into days and a
 * time of day, then the days into a calendar date.
 */
#include "platform/time_text.h"

#include <cstdio>

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void civilFromDays(int64_t days, int& year, int& month, int& day) {
    // Counts from 1 March of year 0, so a leap day falls at the end of its year. Day 0 becomes
    // 719468: era 4, year 369, day 306, which gives 1 January 1970.
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::string formatUtcTime(int32_t seconds) { return utcText(seconds, " GMT"); }

std::string utcText(int32_t seconds, const char* ending) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int64_t s = seconds;
    // Rounds down for times before 1970: -1 gives day -1 and rest 86399, so 23:59:59 on 31
    // December 1969.
    int64_t days = (s >= 0 ? s : s - 86399) / 86400;
    int64_t rest = s - days * 86400;
    int year = 0, month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%s %02d, %d %02d:%02d:%02d", kMonths[month - 1], day, year,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60));
    return text + std::string(ending);
}
