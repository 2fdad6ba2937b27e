/*
 * Gives the console signer its settings and serial number, going through one settings key for the
 * texts and through the signing code for the number.
 */
#include "cli/cli_settings.h"

#include "keystore/settings_location.h"
#include "platform/settings.h"
#include "signing/serial_number.h"

namespace {
constexpr size_t kMaxTextBytes = 1023;
}

CliSettings readCliSettings() {
    CliSettings settings;
    platform::SettingsKey key = platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath);
    // Without the key the four strings stay empty, just as if no value were stored.
    if (!key.isOpen()) return settings;
    key.readText("DefZIPKeyFile", settings.defZipKeyFile, kMaxTextBytes);
    key.readText("UnnotaName", settings.unnotaName, kMaxTextBytes);
    key.readText("UnnotaXInfo", settings.unnotaXInfo, kMaxTextBytes);
    key.readText("TempDir", settings.tempDir, kMaxTextBytes);
    return settings;
}

int32_t readSerialNumber() { return storedSerialNumber(1); }

bool writeSerialNumber(int32_t serial) { return storeSerialNumber(serial); }
