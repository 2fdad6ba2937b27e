/*
 * Draws the pair of confirmation numbers so that their joined 64-bit value leaves a given residue,
 * and compares codes without stopping at the first difference. The high word is drawn freely, then
 * the low word is picked among those that fit.
 */
#include "idservice/confirmation_numbers.h"

#include <cstdio>

#include "platform/random.h"

namespace {

// A uniform draw below bound (bound >= 1), by rejection.
bool drawBelow(uint64_t bound, uint64_t& value) {
    // The largest multiple of bound that fits; draws at or above it are thrown away, since they
    // would favour small remainders. For bound 10 the last 5 values below UINT64_MAX and
    // UINT64_MAX itself are redrawn.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    while (true) {
        uint64_t x = 0;
        if (!platform::systemRandom(&x, sizeof x)) return false;
        if (x < limit) {
            value = x % bound;
            return true;
        }
    }
}

std::string hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

}  // namespace

bool issueConfirmationNumbers(int64_t modulus, int64_t residue, std::string& first,
                              std::string& second) {
    if (modulus <= 0 || residue < 0 || residue >= modulus) return false;
    const uint64_t m = static_cast<uint64_t>(modulus);
    while (true) {
        uint64_t high = 0;
        if (!drawBelow(0x80000000u, high)) return false;
        // With modulus 7, residue 3 and high 1, base % 7 is 4, so low becomes (3 + 7 - 4) % 7 = 6,
        // and (4 + 6) % 7 = 3 as wanted. Adding m before subtracting keeps the unsigned sum from
        // wrapping.
        const uint64_t base = high << 32;
        // The smallest low word that leaves the residue, then a random step of the modulus above
        // it.
        const uint64_t low = (static_cast<uint64_t>(residue) + m - base % m) % m;
        // Possible only with a modulus above 2^32; another high word is tried.
        if (low > 0xFFFFFFFFu) continue;
        uint64_t steps = 0;
        // The bound counts the steps that keep low + steps * m within 32 bits, so the low part
        // never spills into the high word.
        if (!drawBelow((0xFFFFFFFFu - low) / m + 1, steps)) return false;
        const uint64_t value = base | (low + steps * m);
        if (static_cast<int64_t>(value) % modulus != residue) continue;
        first = hex8(static_cast<uint32_t>(high));
        second = hex8(static_cast<uint32_t>(value & 0xFFFFFFFFu));
        return true;
    }
}

bool sameCode(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    volatile unsigned char differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Differences pile up instead of ending the loop, so the time does not show where the
        // codes part.
        differ = static_cast<unsigned char>(differ | (a[i] ^ b[i]));
    }
    return differ == 0;
}
