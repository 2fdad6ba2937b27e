// Derivation of the key-file DES key and the pass-phrase check value from a pass phrase.
#pragma once

#include <cstdint>

// Longest pass phrase that enters the derivation; longer ones are cut to this length.
inline constexpr int kMaxPassPhraseLength = 255;

// key8 = MD5 bytes 0-7 and check8 = bytes 8-15 of the pass phrase in a zeroed 256-byte buffer.
// check8 may be null.
void passPhraseKey(const char* passPhrase, uint8_t key8[8], uint8_t check8[8]);
