// DES (FIPS 46) in CBC mode with a zero initial value, in place, over whole blocks.
#pragma once

#include <cstddef>
#include <cstdint>

// Encrypts blockCount 8-byte blocks of buffer in place. The lowest bit of each key byte is ignored.
void desCbcEncrypt(const uint8_t key8[8], uint8_t* buffer, size_t blockCount);
// Undoes desCbcEncrypt with the same key.
void desCbcDecrypt(const uint8_t key8[8], uint8_t* buffer, size_t blockCount);

// One block in ECB form, for checking against the published single-block vectors.
void desEncryptBlock(const uint8_t key8[8], const uint8_t in[8], uint8_t out[8]);
void desDecryptBlock(const uint8_t key8[8], const uint8_t in[8], uint8_t out[8]);
