// loongjacobi: remove the twos, apply the sign rules, reduce the modulus by the odd value and
// exchange the two, until the value is 0 or 1. The steps run on wide limbs in place, with the
// remainder taken by one-limb quotient estimates.
//
// Where the compiler has 128-bit products, an odd modulus first goes through division steps in
// their all-positive form: (g / f) is kept while g gains multiples of f, loses factors of two
// (each one a factor (2 / f)) and trades places with f by reciprocity. Which step comes next
// depends only on the low bits, so 62 steps at a time run on one word and their 2x2 matrix is then
// applied to the whole values. The steps are not proven to settle within a bound; when they have
// not settled after generously many, the remainder method above gives the answer.
#include <algorithm>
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

#if defined(__SIZEOF_INT128__)

// 2^62 (f', g') = (u f + v g, q f + r g) for the values before and after a batch.
struct StepMatrix {
    uint64_t u, v, q, r;
};

// 62 division steps on the low words of f (odd) and g; jac collects the sign in its lowest bit.
int64_t divisionSteps62(int64_t eta, uint64_t f, uint64_t g, StepMatrix& t, unsigned& jac) {
    uint64_t u = 1, v = 0, q = 0, r = 1;
    int i = 62;
    for (;;) {
        const int zeros = std::countr_zero(g | (~uint64_t{0} << i));
        g >>= zeros;
        u <<= zeros;
        v <<= zeros;
        eta -= zeros;
        i -= zeros;
        jac ^= static_cast<unsigned>(zeros & ((f >> 1) ^ (f >> 2)));  // (2 / f) per factor
        if (i == 0) break;
        uint64_t w;
        if (eta < 0) {
            eta = -eta;
            std::swap(f, g);
            std::swap(u, q);
            std::swap(v, r);
            jac ^= static_cast<unsigned>((f & g) >> 1);  // reciprocity: both 3 mod 4 flips
            const int limit = static_cast<int>(std::min<int64_t>(eta + 1, i));
            const uint64_t mask = (~uint64_t{0} >> (64 - limit)) & 63;
            w = (f * g * (f * f - 2)) & mask;  // -g / f modulo 2^6
        } else {
            const int limit = static_cast<int>(std::min<int64_t>(eta + 1, i));
            const uint64_t mask = (~uint64_t{0} >> (64 - limit)) & 15;
            w = f + (((f + 1) & 4) << 1);  // 1 / f modulo 2^4
            w = (-w * g) & mask;
        }
        g += f * w;
        q += u * w;
        r += v * w;
    }
    t = {u, v, q, r};
    return eta;
}

// (F, G) <- ((u F + v G) / 2^62, (q F + r G) / 2^62) over len limbs; F and G have room for
// len + 1. Returns the new length.
int applySteps(const StepMatrix& t, Limb* F, Limb* G, int len) {
    Limb sf[2 * loonginternal::kMaxLimbs + 2], sg[2 * loonginternal::kMaxLimbs + 2];
    Wide cf = 0, cg = 0;
    for (int i = 0; i < len; ++i) {
        cf += static_cast<Wide>(t.u) * F[i] + static_cast<Wide>(t.v) * G[i];
        cg += static_cast<Wide>(t.q) * F[i] + static_cast<Wide>(t.r) * G[i];
        sf[i] = static_cast<Limb>(cf);
        sg[i] = static_cast<Limb>(cg);
        cf >>= kLimbBits;
        cg >>= kLimbBits;
    }
    sf[len] = static_cast<Limb>(cf);
    sg[len] = static_cast<Limb>(cg);
    for (int i = 0; i < len; ++i) {
        F[i] = sf[i] >> 62 | sf[i + 1] << 2;
        G[i] = sg[i] >> 62 | sg[i + 1] << 2;
    }
    F[len] = sf[len] >> 62;
    G[len] = sg[len] >> 62;
    const int lf = trimmed(F, len + 1), lg = trimmed(G, len + 1);
    return lf > lg ? lf : lg;
}

// (a / m) for odd m by batches of division steps; 2 when they did not finish in time.
int jacobiByDivisionSteps(const Limb* a, const Limb* m, int limbs) {
    constexpr int kRoom = 2 * loonginternal::kMaxLimbs + 2;
    Limb F[kRoom] = {}, G[kRoom] = {};
    if (limbs + 2 > kRoom) return 2;
    for (int i = 0; i < limbs; ++i) {
        F[i] = m[i];
        G[i] = a[i];
    }
    int len = trimmed(F, limbs);
    const int lg = trimmed(G, limbs);
    if (lg > len) len = lg;
    const int bits = bitLength(F, len) > bitLength(G, len) ? bitLength(F, len) : bitLength(G, len);
    const int batches = (4 * bits) / 62 + 10;
    unsigned jac = 0;
    int64_t eta = -1;
    for (int b = 0; b < batches; ++b) {
        // A batch grows the values by at most one bit; leave the rest to the remainder method
        // before they could outgrow the room.
        if (len + 1 >= kRoom) return 2;
        StepMatrix t;
        eta = divisionSteps62(eta, F[0], len > 0 ? G[0] : 0, t, jac);
        len = applySteps(t, F, G, len);
        // Every step keeps (-1)^jac (g / f); the steps settle once either value is 1, and reach
        // equal values when the two share a factor.
        const int lf = trimmed(F, len), lg2 = trimmed(G, len);
        const bool fIsOne = lf == 1 && F[0] == 1, gIsOne = lg2 == 1 && G[0] == 1;
        if (fIsOne || gIsOne) return (jac & 1) ? -1 : 1;
        if (lg2 == 0 || compare(F, lf, G, lg2) == 0) return 0;
    }
    return 2;
}

#endif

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
#if defined(__SIZEOF_INT128__)
    if ((M[0] & 1) != 0) {
        const int quick = jacobiByDivisionSteps(A, M, limbs);
        if (quick != 2) return quick;
    }
#endif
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
