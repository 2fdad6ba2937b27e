// Time values as the signature formats show them.
#pragma once

#include <cstdint>
#include <string>

// "%b %d, %Y %H:%M:%S GMT" of a time in seconds since 1970 (UTC), in the C locale.
// Works the same for every 32-bit value on every platform.
std::string formatUtcTime(int32_t seconds);

// "%b %d, %Y %H:%M:%S" of the same time followed by ending (the windows put " - ", " -- " or
// " GMT\n" after it).
std::string utcText(int32_t seconds, const char* ending);
