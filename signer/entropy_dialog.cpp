#include "signer/entropy_dialog.h"

#include "crypto/wipe.h"

EntropyDialog::~EntropyDialog() { secureWipe(pool, sizeof pool); }

bool EntropyDialog::mouseMoved(int32_t x, int32_t y) {
    if (full()) return true;
    if (++messages % 3 != 2) return false;
    const int k = samples;
    const unsigned s = 8u * static_cast<unsigned>(k % 4);
    uint32_t& word = pool[k / 4];
    // Shifts and sums of the signed coordinates' bit patterns, wrapping at 32 bits.
    word += static_cast<uint32_t>(x) << s;
    word += static_cast<uint32_t>(y) << ((s + 8) % 32);
    ++samples;
    return full();
}
