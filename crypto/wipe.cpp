/*
 * Writes zeros through a volatile pointer, because volatile stores may not be elided.
 */
#include "crypto/wipe.h"

void secureWipe(void* bytes, size_t count) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(bytes);
    while (count--) *p++ = 0;
}
