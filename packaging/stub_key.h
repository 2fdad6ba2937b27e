// The key of the enciphered stubs "sfx.bin" and "sfi.bin": the build setting QVN_STUB_KEY, the
// same that enciphered them.
#pragma once

#include <cstdint>

// The 8 key bytes of the build setting.
const uint8_t* builtInStubKey();
