/*
 * Loads the notary's private key at start, in a fixed order: check the permissions of the pass
 * phrase file, read its first line, derive the DES key from it, then unlock the key file. The
 * phrase and the derived key are overwritten as soon as they have been used.
 */
#include "idservice/notary_key.h"

#include <sys/stat.h>

#include <cstdio>

#include "crypto/pass_phrase.h"
#include "crypto/wipe.h"
#include "keystore/key_file.h"

bool loadNotaryKey(const std::string& keyFile, const std::string& passFile, SignatureKey& key,
                   std::string& error) {
    struct stat info;
    if (stat(passFile.c_str(), &info) != 0) {
        error = "cannot read the pass phrase file " + passFile;
        return false;
    }
    // Any permission bit for group or others is refused, not just reading: 0600 passes, 0640 does
    // not.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        error = "the pass phrase file " + passFile + " may be read by others (chmod 600 it)";
        return false;
    }
    FILE* f = std::fopen(passFile.c_str(), "rb");
    if (!f) {
        error = "cannot read the pass phrase file " + passFile;
        return false;
    }
    // One byte is held back for the terminator, so at most 511 bytes are read and phrase[end]
    // below stays inside the array.
    char phrase[512] = {};
    const size_t n = std::fread(phrase, 1, sizeof phrase - 1, f);
    std::fclose(f);
    size_t end = 0;
    while (end < n && phrase[end] != '\r' && phrase[end] != '\n') ++end;
    phrase[end] = '\0';
    uint8_t desKey[8], check[8];
    passPhraseKey(phrase, desKey, check);
    // Wiped before the key file is opened, so none of the later returns can leave the phrase
    // behind.
    secureWipe(phrase, sizeof phrase);
    FILE* k = std::fopen(keyFile.c_str(), "rb");
    if (!k) {
        secureWipe(desKey, sizeof desKey);
        error = "cannot read the notary key file " + keyFile;
        return false;
    }
    const int rc = readPrivateKeyFile(key, desKey, k);
    std::fclose(k);
    // Comes before rc is looked at, so success and failure both wipe the key.
    secureWipe(desKey, sizeof desKey);
    if (rc == kKeyFileWrongPassPhrase) {
        error = "the pass phrase does not unlock the notary key " + keyFile;
        return false;
    }
    if (rc != kKeyFileOk) {
        error = "cannot read the notary key file " + keyFile;
        return false;
    }
    return true;
}
