// The registry table: every value of the windowed signer under its stored name, how one is read
// with its default, and how exit writes them all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/settings.h"
#include "signer/app_settings.h"

// One registry value: its stored name and the field that holds it (a text or a number).
struct StoredSetting {
    const char* name;
    std::string AppSettings::*text;
    int32_t AppSettings::*number;
};
inline constexpr size_t kStoredSettingCount = 27;
// Every registry value of the windowed signer, in the order exit writes them.
extern const std::array<StoredSetting, kStoredSettingCount> kStoredSettings;

// Reads a field's value into it, or gives it the fallback when the value is missing (or the key
// is not open).
void loadStoredSetting(const platform::SettingsKey& key, AppSettings& settings,
                       std::string AppSettings::*field, const std::string& fallback);
void loadStoredSetting(const platform::SettingsKey& key, AppSettings& settings,
                       int32_t AppSettings::*field, int32_t fallback);

// Writes every value in the order of kStoredSettings; failures are not reported. SerialNumber is
// written only where none is stored: each signing stores the one it advanced to, which may be a
// console signer's since.
void writeStoredSettings(platform::SettingsKey& key, const AppSettings& settings);

// Stores these text values at once: the console signer reads them while this program runs.
// False when the store cannot be written.
bool storeSettingsNow(const AppSettings& settings,
                      std::initializer_list<std::string AppSettings::*> fields);
