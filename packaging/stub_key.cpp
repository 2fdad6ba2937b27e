/*
 * Turns the build setting's hexadecimal digits into key bytes at compile time.
 */
#include "packaging/stub_key.h"

#ifndef QVN_STUB_KEY
#error "QVN_STUB_KEY (16 hexadecimal digits) comes from the build"
#endif

namespace {

constexpr uint8_t nibble(char c) {
    return static_cast<uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}

struct StubKey {
    uint8_t bytes[8];
};

// The array size admits just 16 digits and the terminating null; a literal of another length does
// not compile.
constexpr StubKey parse(const char (&hex)[17]) {
    StubKey key{};
    for (int i = 0; i < 8; ++i)
        key.bytes[i] = static_cast<uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    return key;
}

constexpr StubKey kKey = parse(QVN_STUB_KEY);

}  // namespace

const uint8_t* builtInStubKey() { return kKey.bytes; }
