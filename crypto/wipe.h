// Clearing of secrets in a way the compiler cannot drop as a dead store.
#pragma once

#include <cstddef>

void secureWipe(void* bytes, size_t count);
