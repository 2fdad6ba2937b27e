// Facts about the machine and the running program.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The logged-on user's name, or "" when it cannot be had.
std::string userName();
// The system temporary folder, ending with a separator.
std::string tempFolder();
// The Windows folder (elsewhere: the folder that stands in for it), ending with a separator.
std::string windowsFolder();
// The running program's path as the command line gives it.
std::string programPath();
// Seconds since 1970-01-01 00:00 UTC.
int64_t nowSeconds();
// Tests fix the clock that nowSeconds reads; 0 gives the real clock back.
void fixClockForTests(int64_t seconds);
// How many processors this process may run on: its affinity mask (as taskset or start /affinity
// set it), not the machine's count. At least 1.
unsigned processorsAvailable();
// Sleeps the calling thread.
void sleepMilliseconds(unsigned milliseconds);

}  // namespace platform
