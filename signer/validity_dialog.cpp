/*
 * Fills, checks and converts the two rows of date and time boxes that give a validity period. The
 * constructor writes both rows as text, accept parses them into from and to, and validityTimeOf
 * turns such a local time into Unix seconds. accept holds each number against its own fixed range
 * and does not compare day with month; validityTimeOf settles days past the month's end.
 */
#include "signer/validity_dialog.h"

#include "platform/files.h"
#include "signer/integer_entry.h"

namespace {

struct BoxRange {
    int low;
    int high;
};

// Year, month, day, hour, minute, second.
constexpr BoxRange kRanges[6] = {{1970, 2036}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}};

// The dates first, each read day, month, year; then the times.
constexpr ValidityDialog::Box kCheckOrder[ValidityDialog::kBoxCount] = {
    ValidityDialog::FromDay,  ValidityDialog::FromMonth,  ValidityDialog::FromYear,
    ValidityDialog::ToDay,    ValidityDialog::ToMonth,    ValidityDialog::ToYear,
    ValidityDialog::FromHour, ValidityDialog::FromMinute, ValidityDialog::FromSecond,
    ValidityDialog::ToHour,   ValidityDialog::ToMinute,   ValidityDialog::ToSecond};

void fillRow(std::string* row, const platform::LocalTime& t) {
    const int values[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    for (int k = 0; k < 6; ++k) row[k] = std::to_string(values[k]);
}

platform::LocalTime rowTime(const int64_t* v) {
    platform::LocalTime t;
    t.year = static_cast<int>(v[0]);
    t.month = static_cast<int>(v[1]);
    t.day = static_cast<int>(v[2]);
    t.hour = static_cast<int>(v[3]);
    t.minute = static_cast<int>(v[4]);
    t.second = static_cast<int>(v[5]);
    return t;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month indexes the table, so it must be 1 to 12; validityTimeOf checks that before calling.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

ValidityDialog::ValidityDialog(ui::Ui& ui, const platform::LocalTime& now) : ui_(ui) {
    platform::LocalTime later = now;
    // Only the year changes: 29 February 2024 fills the To row with 29 February 2029, which
    // validityTimeOf reads as 1 March.
    later.year += 5;
    fillRow(&boxes[FromYear], now);
    fillRow(&boxes[ToYear], later);
}

bool ValidityDialog::accept() {
    int64_t values[kBoxCount] = {};
    for (Box box : kCheckOrder) {
        // Both rows share the six ranges: ToDay is 8, and 8 % 6 = 2 picks 1 to 31, as for FromDay.
        const BoxRange& r = kRanges[box % 6];
        if (!readIntegerEntry(ui_, boxes[box], r.low, r.high, values[box])) {
            focusBox = box;
            return false;
        }
    }
    focusBox = kNoBox;
    from = rowTime(&values[FromYear]);
    to = rowTime(&values[ToYear]);
    return true;
}

int32_t validityTimeOf(const platform::LocalTime& local) {
    platform::LocalTime t = local;
    if (t.month < 1 || t.month > 12 || t.day < 1) return -1;
    // 31 February 2023 loses 28 days and becomes 3 March. Passing December moves on to January of
    // the next year, so the month stays a valid index.
    while (t.day > daysInMonth(t.year, t.month)) {
        t.day -= daysInMonth(t.year, t.month);
        if (++t.month > 12) {
            t.month = 1;
            ++t.year;
        }
    }
    uint64_t fileTime = 0;
    if (!platform::fileTimeFromLocalTime(t, fileTime)) return -1;
    int64_t seconds = platform::unixFromFileTime(fileTime);
    // The count must fit a signed 32-bit number, which ends in January 2038.
    if (seconds < 0 || seconds > INT32_MAX) return -1;
    return static_cast<int32_t>(seconds);
}
