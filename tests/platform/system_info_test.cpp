/*
 * Narrows the process to a single processor, checks that processorsAvailable reports 1, then
 * restores the saved mask and expects the first count again. The restoring also matters to later
 * tests, which share the process.
 */
#include <gtest/gtest.h>

#include "platform/system_info.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

// A program started under taskset (or start /affinity) must count only the processors it may use.
TEST(SystemInfo, ProcessorsFollowTheAffinityMask) {
    const unsigned all = platform::processorsAvailable();
    ASSERT_GE(all, 1u);
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    // Keeps only the lowest set bit: for binary 1100, adding 1 to the complement gives ...0100,
    // and the AND leaves 0100.
    const DWORD_PTR lowest = process & (~process + 1);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
    EXPECT_EQ(platform::processorsAvailable(), 1u);
    SetProcessAffinityMask(GetCurrentProcess(), process);
#else
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(platform::processorsAvailable(), 1u);
    sched_setaffinity(0, sizeof saved, &saved);
#endif
    EXPECT_EQ(platform::processorsAvailable(), all);
}
