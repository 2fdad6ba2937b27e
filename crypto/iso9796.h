// ISO/IEC 9796-1 message redundancy for a 1023-bit representative (128 bytes, byte 0 least
// significant).
#pragma once

#include <cstdint>

inline constexpr int kRepresentativeBytes = 128;
inline constexpr int kMaxRecoveredBytes = 64;

// Result codes of iso9796Recover (and recoverMessage).
inline constexpr int kRecoverOk = 0;
inline constexpr int kRecoverBadResidue = 10;  // recoverMessage only
inline constexpr int kRecoverBadNibble = 22;
inline constexpr int kRecoverNoPadding = 23;
inline constexpr int kRecoverBadPadding = 24;
inline constexpr int kRecoverPaddingBits = 25;
inline constexpr int kRecoverMismatch = 26;

// The shadow nibble permutation applied to both halves of a byte, and its inverse.
uint8_t iso9796Shadow(uint8_t b);
uint8_t iso9796ShadowInverse(uint8_t b);

// Encodes mbits (1 ... 512) bits of message (the first ceil(mbits / 8) bytes; the unused top bits
// of the last byte are ignored) into the representative.
void iso9796Encode(const uint8_t* message, int mbits, uint8_t representative[kRepresentativeBytes]);

// Checks the representative and recovers the message (up to 64 bytes) and its length in bits.
// Returns kRecoverOk or one of the codes 22 to 26.
int iso9796Recover(const uint8_t representative[kRepresentativeBytes],
                   uint8_t message[kMaxRecoveredBytes], int& mbits);
