#include "signing/serial_number.h"

#include "keystore/settings_location.h"

int32_t storedSerialNumber(int32_t fallback) {
    platform::SettingsKey key = platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath);
    int32_t serial = fallback;
    if (key.isOpen() && !key.readNumber("SerialNumber", serial)) serial = fallback;
    return serial;
}

bool storeSerialNumber(int32_t serial) {
    // Created when missing, so a console signer used on its own still counts its documents.
    platform::SettingsKey key = platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);
    return key.isOpen() && key.writeNumber("SerialNumber", serial);
}

SerialNumberLease::SerialNumberLease(int32_t fallback) : serial_(storedSerialNumber(fallback)) {}

bool SerialNumberLease::advance() { return storeSerialNumber(next()); }
