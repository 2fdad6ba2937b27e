#include "cli/cli_settings.h"

#include "keystore/settings_location.h"
#include "platform/settings.h"

namespace {
constexpr size_t kMaxTextBytes = 1023;
}

CliSettings readCliSettings() {
    CliSettings settings;
    platform::SettingsKey key = platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath);
    if (!key.isOpen()) return settings;
    key.readText("DefZIPKeyFile", settings.defZipKeyFile, kMaxTextBytes);
    key.readText("UnnotaName", settings.unnotaName, kMaxTextBytes);
    key.readText("UnnotaXInfo", settings.unnotaXInfo, kMaxTextBytes);
    key.readText("TempDir", settings.tempDir, kMaxTextBytes);
    return settings;
}

int32_t readSerialNumber() {
    platform::SettingsKey key = platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath);
    int32_t serial = 1;  // as the windowed signer starts when nothing is stored
    if (key.isOpen()) key.readNumber("SerialNumber", serial);
    return serial;
}

bool writeSerialNumber(int32_t serial) {
    // Created when missing, so a console signer used on its own still counts its documents.
    platform::SettingsKey key = platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);
    return key.isOpen() && key.writeNumber("SerialNumber", serial);
}
