/*
 * Starts from compiled-in defaults and replaces each one for which the settings key holds a usable
 * value. The two parsers write their output only on success, and the loader relies on that: a
 * malformed text leaves the default standing without any error being reported. If the key cannot
 * be opened, the caller gets the defaults alone.
 */
#include "idserver/id_server_settings.h"

#include "keystore/settings_location.h"
#include "platform/settings.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

IdServerSettings::IdServerSettings() {
    // The member initializer leaves the array zeroed, so the default bytes have to be parsed in
    // here.
    parseConfirmConstant(kDefaultConfirmConstant, confirmConstant);
}

bool parseConfirmConstant(const std::string& text, uint8_t bytes[8]) {
    if (text.size() != 16) return false;
    // Collected in a local array so that a bad digit late in the text leaves bytes untouched. The
    // pair "3A" gives 3 * 16 + 10 = 58.
    uint8_t parsed[8];
    for (size_t i = 0; i < 8; ++i) {
        int hi = hexDigit(text[2 * i]), lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        parsed[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    for (size_t i = 0; i < 8; ++i) bytes[i] = parsed[i];
    return true;
}

bool parseDecimal(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > 18) return false;  // 18 digits always fit
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

IdServerSettings loadIdServerSettings() {
    IdServerSettings s;
    platform::SettingsKey key = platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath);
    if (!key.isOpen()) return s;
    auto text = [&key](const char* name, std::string& into) {
        std::string v;
        // Read into v first, so an empty value cannot overwrite the default.
        if (key.readText(name, v) && !v.empty()) into = v;
    };
    text(kIdSubmitUrlValue, s.submitUrl);
    text(kNotaryMailboxValue, s.notaryMailbox);
    text(kIdServerMailboxValue, s.idServerMailbox);
    text(kMakerPostalAddressValue, s.makerPostalAddress);
    int32_t port = 0;
    if (key.readNumber(kIdSubmitPortValue, port) && port >= 1 && port <= 65535) {
        s.submitPort = static_cast<uint16_t>(port);
    }
    std::string v;
    if (key.readText(kConfirmConstantValue, v)) parseConfirmConstant(v, s.confirmConstant);
    int64_t modulus = 0, residue = 0;
    // Zero is refused because the modulus is used as a divisor.
    if (key.readText(kConfirmModulusValue, v) && parseDecimal(v, modulus) && modulus > 0) {
        s.confirmModulus = modulus;
    }
    if (key.readText(kConfirmResidueValue, v) && parseDecimal(v, residue))
        s.confirmResidue = residue;
    return s;
}
