/*
 * Checks the UTC date texts at the edges of a signed 32-bit time, around zero and on a leap day.
 * Negative seconds count back from 1970, so -1 is 23:59:59 on the day before.
 */
#include <gtest/gtest.h>

#include "platform/time_text.h"

TEST(FormatUtcTime, KnownInstants) {
    struct {
        int32_t seconds;
        const char* text;
    } cases[] = {{0, "Jan 01, 1970 00:00:00 GMT"},
                 {951782400, "Feb 29, 2000 00:00:00 GMT"},
                 {2147483647, "Jan 19, 2038 03:14:07 GMT"},
                 {-1, "Dec 31, 1969 23:59:59 GMT"},
                 {-2147483647 - 1, "Dec 13, 1901 20:45:52 GMT"},
                 {1000000000, "Sep 09, 2001 01:46:40 GMT"}};
    for (const auto& c : cases) EXPECT_EQ(formatUtcTime(c.seconds), c.text) << c.seconds;
}

TEST(UtcText, TheSameTimeWithTheCallersEnding) {
    EXPECT_EQ(utcText(1000000000, " -- "), "Sep 09, 2001 01:46:40 -- ");
    EXPECT_EQ(utcText(-1, ""), "Dec 31, 1969 23:59:59");
}
