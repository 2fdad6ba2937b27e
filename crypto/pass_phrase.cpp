/*
 * Turns a pass phrase into two 8-byte halves of a single MD5 digest, then wipes the padded phrase
 * and the digest from the stack.
 */
#include "crypto/pass_phrase.h"

#include <cstring>

#include "crypto/md5.h"
#include "crypto/wipe.h"

void passPhraseKey(const char* passPhrase, uint8_t key8[8], uint8_t check8[8]) {
    uint8_t buffer[256] = {};
    size_t length = std::strlen(passPhrase);
    // Capping at 255 leaves at least one zero byte in the 256-byte buffer.
    if (length > kMaxPassPhraseLength) length = kMaxPassPhraseLength;
    std::memcpy(buffer, passPhrase, length);  // the terminator is the zero that follows
    uint8_t digest[16];
    md5Digest(buffer, sizeof buffer, digest);
    std::memcpy(key8, digest, 8);
    if (check8 != nullptr) std::memcpy(check8, digest + 8, 8);
    secureWipe(buffer, sizeof buffer);
    secureWipe(digest, sizeof digest);
}
