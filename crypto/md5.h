// MD5 message digest (RFC 1321).
#pragma once

#include <cstddef>
#include <cstdint>

struct Md5Context {
    uint32_t state[4];
    uint32_t count[2];  // bits processed, low word first
    uint8_t buffer[64];
};

void md5Init(Md5Context* context);
// Adds count bytes; may be called any number of times.
void md5Update(Md5Context* context, const void* bytes, size_t count);
// Pads, writes the 16-byte digest and wipes the context.
void md5Final(uint8_t digest[16], Md5Context* context);

// One-shot digest of a buffer.
void md5Digest(const void* bytes, size_t count, uint8_t digest[16]);
