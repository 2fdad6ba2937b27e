/*
 * Turns a public key into its printable ID: modulus and validity are laid out as 136 little-endian
 * bytes and hashed with MD5, and each 8-byte half of the digest becomes 13 symbols in groups of 4,
 * 4 and 5.
 */
#include "keystore/signature_id.h"

#include "crypto/byte_order.h"
#include "crypto/md5.h"

namespace {

const char kAlphabet[] = "0123456789ABCDEFGHJKLMNPQRSTUXYZ";

// 13 symbols of five bits each, least significant first; the shift extends the sign, so the last
// symbol repeats bit 63 as its fifth bit.
void symbolsOf(int64_t x, char out[13]) {
    // For x = 37 the symbols start with '5' (37 & 31) and '1' (37 >> 5), and the rest are '0'.
    for (int k = 0; k < 13; ++k) out[k] = kAlphabet[(x >> (5 * k)) & 31];
}

char* putGroups(char* out, const char symbols[13]) {
    const int groups[3][2] = {{0, 4}, {4, 8}, {8, 13}};
    for (int g = 0; g < 3; ++g) {
        if (g > 0) *out++ = '-';
        for (int k = groups[g][0]; k < groups[g][1]; ++k) *out++ = symbols[k];
    }
    // Returns the position after the last symbol, where the caller continues; 15 characters are
    // written.
    return out;
}

}  // namespace

void signatureIdOf(const uint32_t modulus32[32], const int32_t validity2[2], char out33[33]) {
    uint8_t bytes[136];
    for (int i = 0; i < 32; ++i) putLittleEndian(bytes + 4 * i, modulus32[i]);
    putLittleEndian(bytes + 128, static_cast<uint32_t>(validity2[0]));
    putLittleEndian(bytes + 132, static_cast<uint32_t>(validity2[1]));
    uint8_t digest[16];
    md5Digest(bytes, sizeof bytes, digest);

    char a[13], b[13];
    symbolsOf(static_cast<int64_t>(getLittleEndian64(digest)), a);
    symbolsOf(static_cast<int64_t>(getLittleEndian64(digest + 8)), b);
    char* out = putGroups(out33, a);
    *out++ = '-';
    *out++ = '-';
    out = putGroups(out, b);
    *out = '\0';
}
