/*
 * Moves the shared count past the whole block at once: from 7, a count of 3 reserves 7 to 9 and
 * stores 10.
 */
#include "batch/serial_block.h"

#include "cli/cli_settings.h"
#include "platform/settings.h"

bool reserveSerialNumbers(uint32_t count, uint32_t& first) {
    platform::SettingsLock lock;
    first = static_cast<uint32_t>(readSerialNumber());
    // Wraps like the stored 32-bit value.
    return writeSerialNumber(static_cast<int32_t>(first + count));
}
