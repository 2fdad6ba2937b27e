/*
 * Provides the key files and settings that the signer tests start from. writeTestKey stores the
 * record of testKeyRecord under its signature ID, so a test that asks for the same seed and
 * validity gets the same ID again. testSettings also clears the stored signer settings, so it
 * belongs before a test's own changes to them.
 */
#include "tests/signer/fixtures.h"

#include <cstdio>
#include <cstring>

#include "crypto/pass_phrase.h"
#include "keystore/settings_location.h"
#include "keystore/signature_id.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "tests/certs/test_keys.h"

// A real key pair: key files are read back with their secret part checked against the modulus.
SignatureKey testKeyRecord(uint32_t seed, int32_t validFrom, int32_t validTo) {
    SignatureKey key = testcerts::testKey(static_cast<int>(seed), validFrom, validTo);
    key.createdAt = validFrom;
    return key;
}

std::string writeTestKey(const std::string& folder, uint32_t seed, const std::string& passPhrase,
                         int32_t validFrom, int32_t validTo) {
    SignatureKey key = testKeyRecord(seed, validFrom, validTo);
    int32_t validity[2] = {validFrom, validTo};
    char id[kSignatureIdLength + 1];
    signatureIdOf(key.modulus, validity, id);
    uint8_t des[8];
    passPhraseKey(passPhrase.c_str(), des, nullptr);
    // A file that cannot be opened goes unreported: the ID is returned all the same, and the
    // folder must exist beforehand.
    FILE* f = std::fopen((folder + id + ".key").c_str(), "wb");
    if (f) {
        writePrivateKeyFile(key, des, f);
        std::fclose(f);
    }
    return id;
}

AppSettings testSettings(const std::string& root) {
    // The window's signings read and store the serial number there.
    clearSignerSettings();
    AppSettings s;
    s.homeFolder = root;
    s.UserProfDir = root;
    // Ends in a separator because callers append file names directly.
    s.SigFolder = root + "sig" + platform::pathSeparator();
    s.TestDir = s.DefZIPCurDir = root;
    s.workFolder = s.systemTempFolder = root;
    platform::createFolder(root + "sig");
    return s;
}

std::string p(std::string path) {
    for (char& c : path) {
        if (c == '|') c = platform::pathSeparator();
    }
    return path;
}

void clearSignerSettings() { platform::deleteSettingsKey(kSettingsRoot, kSettingsKeyPath); }
