// loongexpmod for odd moduli by Montgomery multiplication, on 64-bit limbs where the compiler has
// a 128-bit product and on 32-bit limbs otherwise, with a sliding window over the exponent. It
// returns exactly base^e mod m, the value of the plain square-and-multiply form.
#include "crypto/loong.h"
#include "crypto/loong_internal.h"

#include <cstddef>

namespace {

using loonginternal::fromLimbs;
using loonginternal::kLimbBits;
using loonginternal::kMaxLimbs;
using loonginternal::kWordsPerLimb;
using loonginternal::Limb;
using loonginternal::toLimbs;
using loonginternal::Wide;
using loonginternal::Words;

// Arithmetic modulo an odd m of L limbs in Montgomery form (x R mod m with R = 2^(kLimbBits L)).
// FixedL > 0 fixes the length at compile time so that the loops unroll.
template <int FixedL>
class Montgomery {
  public:
    Montgomery(int limbs, const Limb* m) : runtimeL_(limbs), m_(m) {
        // -1/m mod 2^kLimbBits by Newton's iteration; each step doubles the correct low bits.
        Limb inv = m[0];  // correct to 3 bits for odd m
        for (int i = 0; i < 6; ++i) inv *= 2 - m[0] * inv;
        minv_ = static_cast<Limb>(0 - inv);
#if QVN_CARRY_CHAINS
        if constexpr (FixedL == 8 && kLimbBits == 64) {
            fast_ = loonginternal::hasCarryChains();
            for (int j = 0; j < 8; ++j) frame_.m[j] = m[j];
            frame_.minv = minv_;
        }
#endif
    }

    int size() const { return FixedL > 0 ? FixedL : runtimeL_; }

    // r = a b / R mod m for a, b < m; r may be a or b. Product scanning with the reduction
    // folded into the same columns keeps the running sum in three registers.
    void mul(Limb* r, const Limb* a, const Limb* b) const {
#if QVN_CARRY_CHAINS
        if constexpr (FixedL == 8 && kLimbBits == 64) {
            if (fast_) {
                for (int j = 0; j < 8; ++j) frame_.a[j] = a[j], frame_.b[j] = b[j];
                loonginternal::montgomery8Multiply(frame_);
                for (int j = 0; j < 8; ++j) r[j] = frame_.a[j];
                return;
            }
        }
#endif
        const int L = size();
        Limb u[kMaxLimbs], out[kMaxLimbs];
        // Two running sums, so that the products of a column do not wait on each other.
        Accumulator acc;
        for (int i = 0; i < L; ++i) {
            Accumulator second;
            for (int j = 0; j < i; ++j) {
                acc.add(a[j], b[i - j]);
                second.add(u[j], m_[i - j]);
            }
            acc.add(a[i], b[0]);
            acc.add(second);
            u[i] = acc.lo * minv_;
            acc.add(u[i], m_[0]);
            acc.shift();
        }
        for (int i = L; i < 2 * L - 1; ++i) {
            Accumulator second;
            for (int j = i - L + 1; j < L; ++j) {
                acc.add(a[j], b[i - j]);
                second.add(u[j], m_[i - j]);
            }
            acc.add(second);
            out[i - L] = acc.lo;
            acc.shift();
        }
        out[L - 1] = acc.lo;
        finish(r, out, acc.hi);
    }

    // r = a a / R mod m: each cross product once, doubled.
    void sqr(Limb* r, const Limb* a) const {
#if QVN_CARRY_CHAINS
        if constexpr (FixedL == 8 && kLimbBits == 64) {
            if (fast_) return mul(r, a, a);
        }
#endif
        const int L = size();
        Limb u[kMaxLimbs], out[kMaxLimbs];
        Accumulator acc;
        for (int i = 0; i < 2 * L - 1; ++i) {
            Accumulator cross;
            const int jlo = i < L ? 0 : i - L + 1;
            for (int j = jlo; j < i - j; ++j) cross.add(a[j], a[i - j]);
            cross.twice();
            if ((i & 1) == 0) cross.add(a[i / 2], a[i / 2]);
            acc.add(cross);
            Accumulator second;
            if (i < L) {
                for (int j = 0; j < i; ++j) second.add(u[j], m_[i - j]);
                acc.add(second);
                u[i] = acc.lo * minv_;
                acc.add(u[i], m_[0]);
            } else {
                for (int j = i - L + 1; j < L; ++j) second.add(u[j], m_[i - j]);
                acc.add(second);
                out[i - L] = acc.lo;
            }
            acc.shift();
        }
        out[L - 1] = acc.lo;
        finish(r, out, acc.hi);
    }

    // The running value of an exponentiation: own is used unless the value can stay where the
    // fast rows read it.
    Limb* accumulator(Limb* own) const {
#if QVN_CARRY_CHAINS
        if constexpr (FixedL == 8 && kLimbBits == 64) {
            if (fast_) return frame_.a;
        }
#endif
        return own;
    }
    void squareAccumulator(Limb* acc) const {
#if QVN_CARRY_CHAINS
        if constexpr (FixedL == 8 && kLimbBits == 64) {
            if (fast_) return loonginternal::montgomery8Square(frame_);
        }
#endif
        sqr(acc, acc);
    }
    void multiplyAccumulator(Limb* acc, const Limb* b) const {
#if QVN_CARRY_CHAINS
        if constexpr (FixedL == 8 && kLimbBits == 64) {
            if (fast_) {
                for (int j = 0; j < 8; ++j) frame_.b[j] = b[j];
                return loonginternal::montgomery8Multiply(frame_);
            }
        }
#endif
        mul(acc, acc, b);
    }

  private:
    // Three-limb running sum of limb products.
    struct Accumulator {
        Limb lo = 0, hi = 0, top = 0;
        void add(Limb x, Limb y) {
            Wide p = static_cast<Wide>(x) * y;
            Wide s = (static_cast<Wide>(hi) << kLimbBits | lo) + p;
            top += s < p;
            lo = static_cast<Limb>(s);
            hi = static_cast<Limb>(s >> kLimbBits);
        }
        void add(const Accumulator& o) {
            Wide a = static_cast<Wide>(hi) << kLimbBits | lo;
            Wide s = a + (static_cast<Wide>(o.hi) << kLimbBits | o.lo);
            top += o.top + (s < a);
            lo = static_cast<Limb>(s);
            hi = static_cast<Limb>(s >> kLimbBits);
        }
        void twice() {
            top = top << 1 | hi >> (kLimbBits - 1);
            hi = hi << 1 | lo >> (kLimbBits - 1);
            lo <<= 1;
        }
        void shift() {
            lo = hi;
            hi = top;
            top = 0;
        }
    };

    // r = the L limbs of t plus carry (a value below 2m), less m when it is not below m.
    void finish(Limb* r, const Limb* t, Limb carry) const {
        const int L = size();
        Limb d[kMaxLimbs];
        Limb borrow = 0;
        for (int j = 0; j < L; ++j) {
            Wide w = static_cast<Wide>(t[j]) - m_[j] - borrow;
            d[j] = static_cast<Limb>(w);
            borrow = static_cast<Limb>(w >> kLimbBits) & 1;
        }
        const bool keep = borrow > carry;  // t - m went negative
        for (int j = 0; j < L; ++j) r[j] = keep ? t[j] : d[j];
    }

    int runtimeL_;
    const Limb* m_;
    Limb minv_;
#if QVN_CARRY_CHAINS
    bool fast_ = false;
    mutable loonginternal::MontgomeryFrame8 frame_;
#endif
};

int bitOf(const uint32_t* e, int bit) { return (e[bit / 32] >> (bit % 32)) & 1; }

// out = base^e mod m for odd m; base already below m. Left-to-right sliding window.
template <int FixedL>
void expOdd(int n, const uint32_t* m, const uint32_t* base, int ne, const uint32_t* e,
            uint32_t* out) {
    const int L = FixedL > 0 ? FixedL : (n + kWordsPerLimb - 1) / kWordsPerLimb;
    Limb ml[kMaxLimbs];
    toLimbs(n, m, L, ml);
    Montgomery<FixedL> mont(L, ml);

    int top = 32 * ne - 1;
    while (top >= 0 && !bitOf(e, top)) --top;
    if (top < 0) {
        loongzero(n, out);
        out[0] = 1;
        return;
    }
    const int window = top >= 240 ? 5 : top >= 80 ? 4 : top >= 24 ? 3 : 1;

    // R^2 mod m turns values into Montgomery form.
    const int rWords = 2 * L * kWordsPerLimb;
    Words<2 * 64 + 8> r2(rWords + 1);
    loongzero(rWords + 1, r2.p);
    r2.p[rWords] = 1;
    loonginternal::divide(n, m, rWords + 1, r2.p, nullptr);
    Limb r2l[kMaxLimbs], x[kMaxLimbs], acc[kMaxLimbs];
    toLimbs(n, r2.p, L, r2l);
    toLimbs(n, base, L, x);

    // Odd powers base^1, base^3, ... base^(2^window - 1).
    Limb table[16][kMaxLimbs];
    mont.mul(table[0], x, r2l);
    if (window > 1) {
        Limb sq[kMaxLimbs];
        mont.sqr(sq, table[0]);
        for (int i = 1; i < (1 << (window - 1)); ++i) mont.mul(table[i], table[i - 1], sq);
    }

    Limb* accp = mont.accumulator(acc);
    bool started = false;
    int bit = top;
    while (bit >= 0) {
        if (!bitOf(e, bit)) {
            mont.squareAccumulator(accp);
            --bit;
            continue;
        }
        // The longest run of at most `window` bits starting here that ends in a one.
        int low = bit - window + 1 < 0 ? 0 : bit - window + 1;
        while (!bitOf(e, low)) ++low;
        int value = 0;
        for (int b = bit; b >= low; --b) value = value << 1 | bitOf(e, b);
        if (!started) {
            for (int j = 0; j < L; ++j) accp[j] = table[value >> 1][j];
            started = true;
        } else {
            for (int b = bit; b >= low; --b) mont.squareAccumulator(accp);
            mont.multiplyAccumulator(accp, table[value >> 1]);
        }
        bit = low - 1;
    }
    for (int j = 0; j < L; ++j) acc[j] = accp[j];
    Limb one[kMaxLimbs] = {1};
    mont.mul(acc, acc, one);
    fromLimbs(L, acc, n, out);
}

}  // namespace

void loongexpmod(int n, const uint32_t* m, const uint32_t* base, int ne, const uint32_t* e,
                 uint32_t* out) {
    if (n < 1 || n > 64 || (m[0] & 1) == 0) {
        // Even moduli (none arise in the system) take the plain method.
        loongexpmodReference(n, m, base, ne, e, out);
        return;
    }
    uint32_t b[64];
    loongcopy(n, base, b);
    loonginternal::divide(n, m, n, b, nullptr);
    switch ((n + kWordsPerLimb - 1) / kWordsPerLimb) {
#if defined(__SIZEOF_INT128__)
        case 8: expOdd<8>(n, m, b, ne, e, out); break;
        case 16: expOdd<16>(n, m, b, ne, e, out); break;
#else
        case 16: expOdd<16>(n, m, b, ne, e, out); break;
        case 32: expOdd<32>(n, m, b, ne, e, out); break;
#endif
        default: expOdd<0>(n, m, b, ne, e, out); break;
    }
}
