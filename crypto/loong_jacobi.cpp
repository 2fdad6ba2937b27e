// loongjacobi: remove the twos, apply the sign rules, reduce the modulus by the odd value and
// exchange the two, until the value is 0 or 1. The steps run on wide limbs in place, with the
// remainder taken by one-limb quotient estimates.
#include <bit>
#include <vector>

#include "crypto/loong.h"
#include "crypto/loong_internal.h"

namespace {

using loonginternal::fromLimbs;
using loonginternal::kLimbBits;
using loonginternal::kWordsPerLimb;
using loonginternal::Limb;
using loonginternal::toLimbs;
using loonginternal::Wide;

int trimmed(const Limb* x, int len) {
    while (len > 0 && x[len - 1] == 0) --len;
    return len;
}

int bitLength(const Limb* x, int len) {
    return len == 0 ? 0 : kLimbBits * (len - 1) + kLimbBits - std::countl_zero(x[len - 1]);
}

int compare(const Limb* x, int lx, const Limb* y, int ly) {
    if (lx != ly) return lx > ly ? 1 : -1;
    for (int i = lx - 1; i >= 0; --i)
        if (x[i] != y[i]) return x[i] > y[i] ? 1 : -1;
    return 0;
}

// Two limbs' worth of x from bit s upward.
Wide bitsFrom(const Limb* x, int len, int s) {
    auto limb = [&](int i) -> Wide { return i < len ? x[i] : 0; };
    const int i = s / kLimbBits, r = s % kLimbBits;
    Wide low = limb(i) | limb(i + 1) << kLimbBits;
    if (r == 0) return low;
    return low >> r | limb(i + 2) << (2 * kLimbBits - r);
}

// x <- x - q y (x >= q y, lx >= ly); returns the trimmed length.
int subMul(Limb* x, int lx, const Limb* y, int ly, Limb q) {
    Limb carry = 0, borrow = 0;
    for (int j = 0; j < ly; ++j) {
        Wide p = static_cast<Wide>(y[j]) * q + carry;
        const Limb low = static_cast<Limb>(p);
        carry = static_cast<Limb>(p >> kLimbBits);
        const Limb xj = x[j], d = xj - low;
        const Limb b = (xj < low) | (d < borrow);
        x[j] = d - borrow;
        borrow = b;
    }
    for (int j = ly; j < lx; ++j) {
        const Limb xj = x[j], d = xj - carry;
        const Limb b = (xj < carry) | (d < borrow);
        x[j] = d - borrow;
        borrow = b;
        carry = 0;
    }
    return trimmed(x, lx);
}

// x <- x mod y for y > 1; returns the trimmed length of the remainder.
int remainder(Limb* x, int lx, const Limb* y, int ly, int limbs) {
    while (compare(x, lx, y, ly) >= 0) {
        const int bx = bitLength(x, lx), by = bitLength(y, ly);
        if (ly == 1) {
            Wide r = 0;
            for (int i = lx - 1; i >= 0; --i) r = (r << kLimbBits | x[i]) % y[0];
            for (int i = 0; i < lx; ++i) x[i] = 0;
            x[0] = static_cast<Limb>(r);
            return trimmed(x, 1);
        }
        const int k = bx - by;
        if (k >= kLimbBits - 2) {
            // A long quotient: the general division.
            const int n = limbs * kWordsPerLimb;
            std::vector<uint32_t> xw(n), yw(n);
            fromLimbs(limbs, x, n, xw.data());
            fromLimbs(limbs, y, n, yw.data());
            loonginternal::divide(n, yw.data(), n, xw.data(), nullptr);
            toLimbs(n, xw.data(), limbs, x);
            return trimmed(x, limbs);
        }
        // q at most the true quotient, from the top of y (rounded up) and x at the same scale;
        // most quotients are short enough for a 64-bit division.
        uint64_t q = 1;
        if (k > 0 && k <= 32) {
            const int s = by - 32;
            const uint64_t yt = static_cast<uint32_t>(bitsFrom(y, ly, s));
            q = static_cast<uint64_t>(bitsFrom(x, lx, s)) / (yt + 1);
        } else if (k > 32) {
            const int s = by - kLimbBits;
            const Wide yt = static_cast<Limb>(bitsFrom(y, ly, s));
            q = static_cast<uint64_t>(bitsFrom(x, lx, s) / (yt + 1));
        }
        if (q == 0) q = 1;
        lx = subMul(x, lx, y, ly, static_cast<Limb>(q));
    }
    return lx;
}

void shiftRight(Limb* x, int len, int bits) {
    const int w = bits / kLimbBits, r = bits % kLimbBits;
    for (int i = 0; i < len; ++i) {
        Limb lo = i + w < len ? x[i + w] : 0;
        Limb hi = i + w + 1 < len ? x[i + w + 1] : 0;
        x[i] = r == 0 ? lo : (lo >> r | hi << (kLimbBits - r));
    }
}

}  // namespace

int loongjacobi(int n, const uint32_t* a, const uint32_t* m) {
    if (n <= 0) return 0;
    const int limbs = (n + kWordsPerLimb - 1) / kWordsPerLimb;
    std::vector<Limb> heap;
    Limb local[2 * loonginternal::kMaxLimbs];
    Limb* A = local;
    if (limbs > loonginternal::kMaxLimbs) {
        heap.resize(2 * static_cast<size_t>(limbs));
        A = heap.data();
    }
    Limb* M = A + limbs;
    toLimbs(n, a, limbs, A);
    toLimbs(n, m, limbs, M);
    int la = trimmed(A, limbs), lm = trimmed(M, limbs), s = 1;
    for (;;) {
        if (la == 0) return 0;
        if (la == 1 && A[0] == 1) return s;
        int zeros = 0;
        while (A[zeros / kLimbBits] == 0) zeros += kLimbBits;
        zeros += std::countr_zero(A[zeros / kLimbBits]);
        shiftRight(A, la, zeros);
        la = trimmed(A, la);
        const Limb m8 = lm ? M[0] & 7 : 0;
        if ((zeros & 1) && (m8 == 3 || m8 == 5)) s = -s;
        if ((m8 & 3) == 3 && (A[0] & 3) == 3) s = -s;
        if (la == 1 && A[0] == 1) return s;
        lm = remainder(M, lm, A, la, limbs);
        std::swap(A, M);
        std::swap(la, lm);
    }
}
