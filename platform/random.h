// The operating system's cryptographic random source.
#pragma once

#include <cstddef>

namespace platform {

// Fills bytes with count random bytes from the system's cryptographic generator. False when the
// source cannot deliver them all (the buffer's content is then unspecified).
bool systemRandom(void* bytes, size_t count);

}  // namespace platform
