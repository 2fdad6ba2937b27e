// The serial number of the next signature, as the settings store it: read, used and advanced under
// the settings lock, so that signers running at the same time (the window and any number of
// console runs) never sign with the same number.
#pragma once

#include <cstdint>

#include "platform/settings.h"

class SerialNumberLease {
  public:
    // Takes the settings lock and reads SerialNumber; fallback when none is stored.
    explicit SerialNumberLease(int32_t fallback = 1);
    SerialNumberLease(const SerialNumberLease&) = delete;
    SerialNumberLease& operator=(const SerialNumberLease&) = delete;

    // As the trailer holds it: unsigned.
    uint32_t serial() const { return static_cast<uint32_t>(serial_); }
    // The number after the one used, wrapping like the stored 32-bit value.
    int32_t next() const { return static_cast<int32_t>(serial() + 1u); }
    // Stores next(); false when the store cannot be written. The lock goes with the object.
    bool advance();

  private:
    platform::SettingsLock lock_;
    int32_t serial_ = 1;
};

// The stored SerialNumber, or fallback when none is stored (no lock taken).
int32_t storedSerialNumber(int32_t fallback = 1);
// Stores SerialNumber, creating the settings key when missing; false when it cannot be written.
bool storeSerialNumber(int32_t serial);
