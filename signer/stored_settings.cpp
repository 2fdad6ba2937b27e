/*
 * Moves the signer's settings between an AppSettings object and the platform's settings store. One
 * table pairs each stored name with a pointer to the member that holds the value, and loading, the
 * full write and the immediate write all take their names from it. A number row has a null text
 * pointer and a text row a null number pointer, which is how the code tells them apart.
 */
#include "signer/stored_settings.h"

#include "keystore/settings_location.h"

namespace {

// Long enough for the multi-line texts of the ID-server form.
constexpr size_t kMaxSettingBytes = 65535;

// The stored name of a field, from the one table of them.
const char* nameOf(std::string AppSettings::*field) {
    // Number rows can't match here, since their null text pointer equals no real member. A field
    // without a row gives a null name.
    for (const StoredSetting& v : kStoredSettings) {
        if (v.text == field) return v.name;
    }
    return nullptr;
}

const char* nameOf(int32_t AppSettings::*field) {
    for (const StoredSetting& v : kStoredSettings) {
        if (v.number == field) return v.name;
    }
    return nullptr;
}

}  // namespace

// The stored name is the member's own spelling, so renaming a member in AppSettings also changes
// the name its value is looked up under.
#define QVN_TEXT(name) \
    StoredSetting { #name, &AppSettings::name, nullptr }
#define QVN_NUMBER(name) \
    StoredSetting { #name, nullptr, &AppSettings::name }
// The size is fixed in the header: an extra row fails to compile, but a missing one leaves a last
// row with a null name.
const std::array<StoredSetting, kStoredSettingCount> kStoredSettings = {
    QVN_TEXT(UserProfDir),     QVN_TEXT(TestDir),         QVN_TEXT(SigFolder),
    QVN_TEXT(DefSZIPDir),      QVN_TEXT(DefZIPDir),       QVN_TEXT(DefSignDir),
    QVN_TEXT(DefSignOutDir),   QVN_TEXT(DefAddNotaryDir), QVN_TEXT(UnnotaName),
    QVN_TEXT(UnnotaXinfo),     QVN_TEXT(DefZIPKeyFile),   QVN_NUMBER(SerialNumber),
    QVN_NUMBER(RecurseSubdir), QVN_TEXT(DefZIPCurDir),    QVN_TEXT(TextModeExts),
    QVN_TEXT(DefCemail),       QVN_TEXT(DefYourname),     QVN_TEXT(DefEmail),
    QVN_TEXT(DefAddress),      QVN_TEXT(DefFax),          QVN_TEXT(DefPhone),
    QVN_TEXT(DefUrllist),      QVN_TEXT(DefWebpage),      QVN_TEXT(DefCaddress),
    QVN_TEXT(DefCfax),         QVN_TEXT(DefCname),        QVN_TEXT(DefCphone),
};
#undef QVN_TEXT
#undef QVN_NUMBER

void loadStoredSetting(const platform::SettingsKey& key, AppSettings& s,
                       std::string AppSettings::*field, const std::string& fallback) {
    std::string value;
    s.*field =
        key.isOpen() && key.readText(nameOf(field), value, kMaxSettingBytes) ? value : fallback;
}

void loadStoredSetting(const platform::SettingsKey& key, AppSettings& s,
                       int32_t AppSettings::*field, int32_t fallback) {
    int32_t value = 0;
    s.*field = key.isOpen() && key.readNumber(nameOf(field), value) ? value : fallback;
}

void writeStoredSettings(platform::SettingsKey& key, const AppSettings& s) {
    if (!key.isOpen()) return;
    // Held until the function returns, so the check for a stored SerialNumber and the write that
    // may follow fall under the same lock.
    platform::SettingsLock lock;
    for (const StoredSetting& v : kStoredSettings) {
        if (v.text != nullptr) {
            key.writeText(v.name, s.*v.text);
            continue;
        }
        int32_t stored = 0;
        // The read only tests for presence and its result is dropped: with 41 stored and 40 in
        // memory, 41 stays.
        if (v.number == &AppSettings::SerialNumber && key.readNumber(v.name, stored)) continue;
        key.writeNumber(v.name, s.*v.number);
    }
}

bool storeSettingsNow(const AppSettings& s,
                      std::initializer_list<std::string AppSettings::*> fields) {
    platform::SettingsKey key = platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);
    if (!key.isOpen()) return false;
    bool stored = true;
    for (std::string AppSettings::*field : fields) {
        // The write stands left of && so that it runs even after a failure: if the first of three
        // fields fails, the other two are still written and the result is false.
        stored = key.writeText(nameOf(field), s.*field) && stored;
    }
    return stored;
}
