/*
 * Encoding repeats the message bytes over 64 pairs of data and shadow byte, and a number XORed
 * into one shadow marks where the message ends. Recovery restores the nibble that encoding
 * overwrote, looks for that mark and encodes its result again for comparison. The output arguments
 * are written only on success.
 */
#include "crypto/iso9796.h"

#include <cstring>

namespace {

constexpr uint8_t kPi[16] = {14, 3, 5, 8, 9, 4, 2, 15, 0, 13, 11, 6, 7, 10, 12, 1};

constexpr uint8_t inverseOf(uint8_t v) {
    for (uint8_t i = 0; i < 16; ++i)
        if (kPi[i] == v) return i;
    return 0;
}

constexpr int kHalfBytes = kRepresentativeBytes / 2;  // t for a 1023-bit representative

}  // namespace

uint8_t iso9796Shadow(uint8_t b) { return static_cast<uint8_t>(kPi[b >> 4] << 4 | kPi[b & 15]); }

uint8_t iso9796ShadowInverse(uint8_t b) {
    return static_cast<uint8_t>(inverseOf(b >> 4) << 4 | inverseOf(b & 15));
}

void iso9796Encode(const uint8_t* message, int mbits, uint8_t mr[kRepresentativeBytes]) {
    const int z = (mbits + 7) / 8;
    // r is 1 to 8, one more than the count of unused top bits: 500 bits give z = 63 and r = 5, and
    // the mask below keeps 4 bits.
    const int r = 8 * z - mbits + 1;
    uint8_t m[kMaxRecoveredBytes];
    std::memcpy(m, message, static_cast<size_t>(z));
    m[z - 1] = static_cast<uint8_t>(m[z - 1] & (0xFF >> (r - 1)));
    for (int i = 0; i < kHalfBytes; ++i) {
        uint8_t e = m[i % z];
        mr[2 * i] = e;
        mr[2 * i + 1] = iso9796Shadow(e);
    }
    // r changes only the low nibble. Recovery relies on the high one when z is 1 and this byte is
    // mr[1].
    mr[2 * z - 1] ^= static_cast<uint8_t>(r);
    // Exactly 1023 bits with the top one set, and the low nibble 6 that recovery looks for.
    mr[127] = static_cast<uint8_t>((mr[127] & 0x7F) | 0x40);
    mr[0] = static_cast<uint8_t>((mr[0] & 15) << 4 | 6);
}

int iso9796Recover(const uint8_t ir[kRepresentativeBytes], uint8_t message[kMaxRecoveredBytes],
                   int& mbits) {
    if ((ir[0] & 15) != 6) return kRecoverBadNibble;
    uint8_t mr[kRepresentativeBytes];
    std::memcpy(mr, ir, sizeof mr);
    // The high nibble of byte 0 survives only in its shadow; the low one was moved up beside the
    // 6.
    mr[0] = static_cast<uint8_t>((iso9796ShadowInverse(ir[1]) & 0xF0) | (ir[0] >> 4));
    mr[127] &= 0x7F;
    int z = 0, r = 0;
    for (int i = 1; i <= kHalfBytes; ++i) {
        int nibble = (iso9796Shadow(mr[2 * i - 2]) ^ mr[2 * i - 1]) & 15;
        if (nibble != 0) {
            z = i;
            r = nibble;
            break;
        }
    }
    if (z == 0) return kRecoverNoPadding;
    if (r < 1 || r > 8) return kRecoverBadPadding;
    uint8_t m[kMaxRecoveredBytes];
    for (int i = 0; i < z; ++i) m[i] = mr[2 * i];
    if ((m[z - 1] >> (9 - r)) != 0) return kRecoverPaddingBits;
    const int bits = 8 * z - r + 1;
    uint8_t again[kRepresentativeBytes];
    iso9796Encode(m, bits, again);
    // Catches what the search passed over: altered repeats, high shadow nibbles and the fixed top
    // bits.
    if (std::memcmp(again, ir, sizeof again) != 0) return kRecoverMismatch;
    std::memcpy(message, m, static_cast<size_t>(z));
    mbits = bits;
    return kRecoverOk;
}
