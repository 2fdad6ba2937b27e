// The loong operations against a deliberately simple bignum of the test's own (bit-by-bit long
// division, square-and-multiply), and the fast internal methods against the plain ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "crypto/loong.h"

namespace {

using Words = std::vector<uint32_t>;

// ---- the independent reference: values are word vectors of any length, zero-extended ----

int refCmp(const Words& a, const Words& b) {
    // Words are stored lowest first, so the comparison starts at the top and the first difference
    // decides. Words beyond a vector's end count as 0, which makes {5} and {5, 0} equal.
    size_t n = std::max(a.size(), b.size());
    for (size_t k = n; k-- > 0;) {
        uint32_t x = k < a.size() ? a[k] : 0, y = k < b.size() ? b[k] : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

// Lengthening keeps the value. Shortening drops the high words, so it keeps the value only if
// those are zero.
Words resized(Words a, size_t n) {
    a.resize(n, 0);
    return a;
}

// The sum is cut to n words. A caller that needs the carry asks for one word more and finds it in
// the top word.
Words refAdd(const Words& a, const Words& b, size_t n) {
    Words r(n);
    uint64_t c = 0;
    for (size_t k = 0; k < n; ++k) {
        c += static_cast<uint64_t>(k < a.size() ? a[k] : 0) + (k < b.size() ? b[k] : 0);
        r[k] = static_cast<uint32_t>(c);
        c >>= 32;
    }
    return r;
}

// a - b for a >= b.
Words refSub(const Words& a, const Words& b) {
    Words r(a.size());
    int64_t borrow = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        // The difference lies between -2^32 and 2^32 - 1, so it fits in 64 signed bits. A negative
        // one sets the borrow, and the cast keeps it modulo 2^32: 0 - 1 gives 0xFFFFFFFF and a
        // borrow.
        int64_t d = static_cast<int64_t>(a[k]) - (k < b.size() ? b[k] : 0) - borrow;
        borrow = d < 0;
        r[k] = static_cast<uint32_t>(d);
    }
    return r;
}

Words refMul(const Words& a, const Words& b) {
    Words r(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) {
            uint64_t c = static_cast<uint64_t>(a[i]) * b[j];
            // The product is at most (2^32 - 1)^2, so adding one more word cannot overflow 64
            // bits. The carry runs until it is zero and stays within r, because the partial sums
            // never exceed the full product.
            for (size_t k = i + j; c != 0; ++k) {
                c += r[k];
                r[k] = static_cast<uint32_t>(c);
                c >>= 32;
            }
        }
    return r;
}

// Bit 0 is the lowest bit of word 0. There is no range check, so bit must be below 32 * a.size().
bool bitOf(const Words& a, size_t bit) { return (a[bit / 32] >> (bit % 32)) & 1; }

// a mod m by shifting in one bit at a time.
Words refMod(const Words& a, const Words& m) {
    // The extra word is needed because r is doubled before it is compared with m and may then
    // exceed m's length. From r < m follows 2r + 1 < 2m, so one subtraction is enough. For 13 mod
    // 5 the bits 1, 1, 0, 1 give r = 1, 3, 6 - 5 = 1, 3. The modulus must not be zero.
    Words r(m.size() + 1, 0);
    for (size_t bit = 32 * a.size(); bit-- > 0;) {
        // The shift goes from the top word down so that r[k - 1] still holds its old value when
        // its high bit is taken.
        for (size_t k = r.size() - 1; k > 0; --k) r[k] = r[k] << 1 | r[k - 1] >> 31;
        r[0] = r[0] << 1 | static_cast<uint32_t>(bitOf(a, bit));
        if (refCmp(r, m) >= 0) r = refSub(r, m);
    }
    return resized(r, m.size());
}

Words refExpMod(const Words& base, const Words& e, const Words& m) {
    Words r(m.size(), 0), b = refMod(base, m);
    r[0] = 1;
    // Works through the exponent from its top bit, squaring at each bit and multiplying by the
    // base at each 1. For e = 5, binary 101, r becomes b, then b^2, then b^4 * b = b^5; leading
    // zero bits just square 1.
    for (size_t bit = 32 * e.size(); bit-- > 0;) {
        r = refMod(refMul(r, r), m);
        if (bitOf(e, bit)) r = refMod(refMul(r, b), m);
    }
    return r;
}

bool refIsZero(const Words& a) {
    return std::all_of(a.begin(), a.end(), [](uint32_t w) { return w == 0; });
}

// Jacobi symbol by the binary method, for odd m.
int refJacobi(Words a, Words m) {
    a = refMod(a, m);
    int s = 1;
    while (!refIsZero(a)) {
        // Each factor of 2 taken out of a changes the sign when m is 3 or 5 modulo 8. For 2/5 this
        // gives -1 and leaves 1/5, which changes nothing more.
        while ((a[0] & 1) == 0) {
            for (size_t k = 0; k + 1 < a.size(); ++k) a[k] = a[k] >> 1 | a[k + 1] << 31;
            a.back() >>= 1;
            if ((m[0] & 7) == 3 || (m[0] & 7) == 5) s = -s;
        }
        // Both values are odd here, so quadratic reciprocity allows the exchange; the sign changes
        // when both are 3 modulo 4. Reducing again afterwards makes the values shrink as in
        // Euclid's algorithm.
        std::swap(a, m);
        if ((a[0] & 3) == 3 && (m[0] & 3) == 3) s = -s;
        a = refMod(a, m);
    }
    Words one(m.size(), 0);
    one[0] = 1;
    // At the end m holds the greatest common divisor. If it is not 1, the values share a factor
    // and the symbol is 0.
    return refCmp(m, one) == 0 ? s : 0;
}

// ---- random operands that reach the corners: zero words, all-ones words, top-bit patterns ----

struct Gen {
    // The seed is fixed and each test makes its own Gen, so a failure repeats with the same
    // operands even when one test is run alone.
    std::mt19937 rng{20240517};
    // About a quarter of the words are all zeros or all ones, which makes long carry and borrow
    // chains far more common than plain random words would.
    uint32_t word() {
        switch (rng() % 8) {
            case 0: return 0;
            case 1: return 0xFFFFFFFFu;
            default: return static_cast<uint32_t>(rng());
        }
    }
    Words value(int n) {
        Words a(n);
        for (uint32_t& w : a) w = word();
        return a;
    }
    Words normalized(int n) {
        Words m = value(n);
        // The top bit makes the modulus fill its whole word count, the form in which these tests
        // hand it to loongreduce, loongmulmod and loongexpmod. loongmod is tested without it.
        m[n - 1] |= 0x80000000u;
        return m;
    }
    Words oddNormalized(int n) {
        Words m = normalized(n);
        m[0] |= 1;
        return m;
    }
    // A value below m (clear the top bit) that often shares m's top word pattern.
    Words below(const Words& m) {
        Words a = value(static_cast<int>(m.size()));
        // With a normalized m the top word is at least 0x80000000, so subtracting 1 cannot wrap.
        // The result is already below m, and the reduction leaves it as it is.
        if (rng() % 4 == 0) a.back() = m.back() - 1;
        return refMod(a, m);
    }
};

// Even and odd counts on both sides of 16 and 32, so that code working in pairs of words also
// meets a word left over.
const int kCounts[] = {16, 17, 32, 33, 34, 64};

std::string show(const Words& a) {
    std::string s;
    char buf[12];
    // Prints the highest word first, as a number is written. Eight digits, the space and the
    // terminating zero take 10 of the 12 bytes.
    for (size_t k = a.size(); k-- > 0;) {
        std::snprintf(buf, sizeof buf, "%08X ", a[k]);
        s += buf;
    }
    return s;
}

TEST(Loong, AddSubMulCmpAgreeWithReference) {
    Gen g;
    for (int n : kCounts) {
        for (int round = 0; round < 40; ++round) {
            Words a = g.value(n), b = g.value(n);
            if (round % 2 == 0) a[n - 1] >>= 1, b[n - 1] >>= 1;  // no carry out
            Words sum(n), diff(n), prod(2 * n);
            // The carry message goes to standard output, so it has to be captured both to check it
            // and to keep it out of the test log.
            testing::internal::CaptureStdout();
            loongadd(n, a.data(), b.data(), sum.data());
            std::string printed = testing::internal::GetCapturedStdout();
            ASSERT_EQ(sum, refAdd(a, b, n));
            // The reference sum is taken with n + 1 words; its top word is the carry and tells
            // whether the message is expected.
            ASSERT_EQ(printed, refAdd(a, b, n + 1)[n] ? "Overflow occured in loongadd\n" : "");
            // The operands are ordered so that the subtraction never goes below zero, and the
            // difference is a plain non-negative number.
            const Words& hi = refCmp(a, b) >= 0 ? a : b;
            const Words& lo = refCmp(a, b) >= 0 ? b : a;
            loongsub(n, hi.data(), lo.data(), diff.data());
            ASSERT_EQ(diff, refSub(hi, lo));
            loongmul(n, a.data(), b.data(), prod.data());
            ASSERT_EQ(prod, refMul(a, b));
            ASSERT_EQ(loongcmp(n, a.data(), n, b.data()), refCmp(a, b));
            ASSERT_EQ(loongless(n, a.data(), b.data()), refCmp(a, b) < 0);
            // In place: out is a, then out is both.
            Words c = a;
            testing::internal::CaptureStdout();
            loongadd(n, c.data(), b.data(), c.data());
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(c, sum);
            c = hi;
            loongsub(n, c.data(), lo.data(), c.data());
            ASSERT_EQ(c, diff);
        }
    }
}

TEST(Loong, CompareZeroExtendsTheShorterOperand) {
    Gen g;
    Words a = g.value(16), b = resized(a, 32);
    EXPECT_EQ(loongcmp(16, a.data(), 32, b.data()), 0);
    EXPECT_EQ(loongcmp(32, b.data(), 16, a.data()), 0);
    // Word 20 lies beyond the 16-word operand, so just a comparison that reads the longer one to
    // its end sees it.
    b[20] = 1;
    EXPECT_EQ(loongcmp(16, a.data(), 32, b.data()), -1);
    EXPECT_EQ(loongcmp(32, b.data(), 16, a.data()), 1);
}

TEST(Loong, CarryAndBorrowOutPrintTheirMessagesAndWrap) {
    uint32_t a = 0xFFFFFFFFu, b = 1, out = 7;
    testing::internal::CaptureStdout();
    loongadd(1, &a, &b, &out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Overflow occured in loongadd\n");
    EXPECT_EQ(out, 0u);
    testing::internal::CaptureStdout();
    // 1 - (2^32 - 1) goes below zero and wraps to 2 modulo 2^32. The addition above gives 2^32,
    // which wraps to 0.
    loongsub(1, &b, &a, &out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Subtraction underflow in loongsub\n");
    EXPECT_EQ(out, 2u);
    testing::internal::CaptureStdout();
    // 1 + 1 and 0xFFFFFFFF - 1 both fit in one word, so nothing may be printed.
    loongadd(1, &b, &b, &out);
    loongsub(1, &a, &b, &out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Loong, AddAtCarriesUpward) {
    uint32_t p[5] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    // Word 0 gives 0 with a carry, word 1 gives 0xFFFFFFFF with a carry, and words 2 and 3 turn to
    // 0 as the carry passes up into word 4. The array needs that spare top word to catch it.
    loongaddat(0xFFFFFFFF00000001ULL, 0, p);
    // 2^128 - 1 + 2^64 - 2^32 + 1 = 2^128 + 2^64 - 2^32
    EXPECT_EQ(p[0], 0u);
    EXPECT_EQ(p[1], 0xFFFFFFFFu);
    EXPECT_EQ(p[2], 0u);
    EXPECT_EQ(p[3], 0u);
    EXPECT_EQ(p[4], 1u);
}

TEST(Loong, ShiftsAgreeWithBitwiseReference) {
    Gen g;
    for (int n : kCounts) {
        // Shifts by 0, 32 and 64 move whole words. They matter because shifting a 32-bit word by
        // 32 is undefined in C++, so they cannot go through the usual joining of two neighbouring
        // words. The largest shift leaves a single bit of the operand.
        for (int bits : {0, 1, 5, 31, 32, 33, 63, 64, 32 * n - 33, 32 * n - 1}) {
            Words a = g.value(n), l = a, r = a, wantL(n, 0), wantR(n, 0);
            for (int i = 0; i < 32 * n; ++i) {
                if (i + bits < 32 * n && bitOf(a, i))
                    wantL[(i + bits) / 32] |= 1u << ((i + bits) % 32);
                if (i >= bits && bitOf(a, i)) wantR[(i - bits) / 32] |= 1u << ((i - bits) % 32);
            }
            loongshl(n, l.data(), bits);
            loongshr(n, r.data(), bits);
            ASSERT_EQ(l, wantL) << n << " words by " << bits;
            ASSERT_EQ(r, wantR) << n << " words by " << bits;
            if (bits == 1) {
                l = a, r = a;
                loongshl1(n, l.data());
                loongshr1(n, r.data());
                ASSERT_EQ(l, wantL);
                ASSERT_EQ(r, wantR);
            }
        }
    }
}

TEST(Loong, NormalizeAndOddPart) {
    uint32_t p[3] = {0x10, 0x1, 0};
    // The value is 2^32 + 16 in two words. Its top bit, 32, must move to bit 63, so the shift is
    // 31, and the 16 ends up as bit 35, the 8 in word 1.
    EXPECT_EQ(loongnormalize(2, p), 31);
    EXPECT_EQ(p[1], 0x80000008u);
    EXPECT_EQ(p[0], 0u);
    uint32_t q[3] = {0, 0x40, 0};
    // 0x40 in word 1 is bit 38 of the number, so 38 zero bits are shifted out and 1 remains.
    EXPECT_EQ(loongoddpart(3, q), 38);
    EXPECT_TRUE(loongisone(3, q));
    uint32_t z[2] = {0, 0};
    // Zero has no top bit and no odd part, so both functions return -1 and leave it zero.
    EXPECT_EQ(loongnormalize(2, z), -1);
    EXPECT_EQ(loongoddpart(2, z), -1);
    EXPECT_TRUE(loongiszero(2, z));
    EXPECT_FALSE(loongisone(2, z));
}

TEST(Loong, ModWord) {
    const uint32_t p[3] = {5, 0, 1};  // 2^64 + 5
    EXPECT_EQ(loongmodword(3, p, 8), 5u);
    Gen g;
    for (uint32_t d : {3u, 1999u, 65537u, 0x7FFFFFFFu}) {
        Words a = g.value(16);
        EXPECT_EQ(loongmodword(16, a.data(), d), refMod(a, Words{d})[0]);
    }
}

// Every reduction width the system uses: the 32-word copy by a prime, the products by their
// modulus, the addmod sums, plus the wide ones.
struct ReduceCase {
    // Word counts of the modulus and of the value to be reduced.
    int nm, nx;
};
const ReduceCase kReduceCases[] = {{16, 32}, {16, 16}, {16, 17}, {17, 34}, {32, 33},
                                   {32, 34}, {32, 64}, {33, 64}, {34, 64}, {64, 128}};

TEST(Loong, ReduceFastAndReferenceGiveTheTrueRemainder) {
    Gen g;
    for (const ReduceCase& c : kReduceCases) {
        for (int round = 0; round < 25; ++round) {
            Words m = g.normalized(c.nm), x = g.value(c.nx);
            if (round == 0) x = resized(m, c.nx);           // equal to m
            if (round == 1) x = resized(g.below(m), c.nx);  // already below
            if (round == 2) x = Words(c.nx, 0);             // zero
            // The product of two reduced values needs twice the modulus's words, hence the check
            // on nx. This is the kind of value a modular multiplication has to reduce.
            if (round == 3 && c.nx >= 2 * c.nm) x = resized(refMul(g.below(m), g.below(m)), c.nx);
            if (round == 4) x[c.nx - 1] = m[c.nm - 1];  // top words equal
            Words want = refMod(x, m), fast = x, ref = x;
            loongreduce(c.nm, m.data(), c.nx, fast.data());
            loongreduceReference(c.nm, m.data(), c.nx, ref.data());
            // The low nm words are compared with the true remainder. The next assertion compares
            // the whole arrays, so both methods must also agree on the words above it.
            ASSERT_EQ(resized(fast, c.nm), want) << c.nm << "/" << c.nx << " x " << show(x);
            ASSERT_EQ(ref, fast) << c.nm << "/" << c.nx << " x " << show(x);
        }
    }
}

TEST(Loong, ReduceWhenTheTopWordsMatchButTheValueIsBelowTheShiftedModulus) {
    // The two-word quotient estimate here is 2^32, which names the wrong word position; the
    // division must still finish with the true remainder.
    const uint32_t m[2] = {0xFFFFFFFFu, 0x80000000u};
    // The reduction works in place, so each method gets its own fresh x.
    for (int which = 0; which < 2; ++which) {
        uint32_t x[3] = {0, 0, 0x80000000u};
        if (which == 0)
            loongreduceReference(2, m, 3, x);
        else
            loongreduce(2, m, 3, x);
        Words want = refMod(Words{0, 0, 0x80000000u}, Words{m[0], m[1]});
        EXPECT_EQ(Words(x, x + 2), want);
        EXPECT_EQ(x[2], 0u);
    }
}

TEST(Loong, ModByAnyNonZeroModulus) {
    Gen g;
    for (int nm : {1, 2, 16, 17, 32}) {
        for (int round = 0; round < 10; ++round) {
            Words m = g.value(nm), x = g.value(34);
            m[0] |= 1;
            // A zero top word makes the modulus shorter than nm says. With nm = 1 it would leave
            // the modulus zero, hence the condition.
            if (round % 3 == 0 && nm > 1) m[nm - 1] = 0;  // shorter than its count
            if (round % 3 == 1) m[nm - 1] >>= 7;          // not normalized
            Words r = x;
            loongmod(nm, m.data(), 34, r.data());
            // All 34 words are compared, so the words above the remainder must have been cleared.
            ASSERT_EQ(r, resized(refMod(x, m), 34)) << show(m);
        }
    }
}

TEST(Loong, MulModAddModAgreeWithReferenceAndAllowInPlace) {
    Gen g;
    for (int n : kCounts) {
        for (int round = 0; round < 15; ++round) {
            Words m = g.normalized(n), a = g.value(n), b = g.value(n);
            // Even rounds keep factors that may exceed the modulus, which loongmulmod has to
            // accept; odd rounds use reduced ones.
            if (round % 2) a = g.below(m), b = g.below(m);
            Words want = refMod(refMul(a, b), m), out(n), ref(n);
            loongmulmod(n, m.data(), a.data(), b.data(), out.data());
            loongmulmodReference(n, m.data(), a.data(), b.data(), ref.data());
            ASSERT_EQ(out, want);
            ASSERT_EQ(ref, want);
            Words sq = a;
            // Both factors and the result share one buffer, so the inputs must be used up before
            // the result is written.
            loongmulmod(n, m.data(), sq.data(), sq.data(), sq.data());
            ASSERT_EQ(sq, refMod(refMul(a, a), m));

            // Unlike the factors above, both summands are reduced first, so their sum stays below
            // 2m. It may still carry out of n words, and so the reference adds with n + 1.
            Words ar = g.below(m), br = g.below(m), sum = ar;
            loongaddmod(n, m.data(), sum.data(), br.data(), sum.data());
            ASSERT_EQ(sum, refMod(refAdd(ar, br, n + 1), m));
        }
    }
}

TEST(Loong, ExpModCornerCases) {
    Gen g;
    Words m = g.oddNormalized(16), base = g.value(16), zero(16, 0), one(16, 0), out(16);
    one[0] = 1;
    // A zero exponent gives 1 whether it is stored as 16 zero words or has no words at all.
    loongexpmod(16, m.data(), base.data(), 16, zero.data(), out.data());
    EXPECT_EQ(out, one);
    loongexpmod(16, m.data(), base.data(), 0, zero.data(), out.data());
    EXPECT_EQ(out, one);
    // With exponent 1 nothing is multiplied, yet a base above m must still come out reduced.
    loongexpmod(16, m.data(), base.data(), 16, one.data(), out.data());
    EXPECT_EQ(out, refMod(base, m));
    loongexpmod(16, m.data(), zero.data(), 16, one.data(), out.data());
    EXPECT_EQ(out, zero);
}

TEST(Loong, ExpModFastEqualsReferenceForEveryCount) {
    Gen g;
    for (int n : kCounts) {
        const int rounds = n <= 17 ? 12 : 4;
        for (int round = 0; round < rounds; ++round) {
            Words m = round % 4 == 3 ? g.normalized(n) : g.oddNormalized(n);  // even ones too
            Words base = round % 2 ? g.below(m) : g.value(n);
            // Long moduli get an exponent of two or three words, which keeps the run short and
            // covers both even and odd exponent counts.
            const int ne = n <= 17 ? n : 2 + round % 2;
            Words e = g.value(ne), fast(n), ref(n);
            loongexpmod(n, m.data(), base.data(), ne, e.data(), fast.data());
            loongexpmodReference(n, m.data(), base.data(), ne, e.data(), ref.data());
            ASSERT_EQ(fast, ref) << n << " words, m " << show(m);
            // The bit-by-bit reference is slow, so it confirms the first two rounds; the others
            // compare the two library methods with each other.
            if (round < 2) {
                ASSERT_EQ(fast, refExpMod(base, e, m)) << n << " words";
            }
        }
    }
}

TEST(Loong, ExpModAtTheCarryCornersOfTheModulus) {
    // Moduli with every top bit set or with a lone top bit, bases at 0, 1, m - 1 and above m,
    // exponents of all ones: where the wide-limb carries of the fast method run longest.
    Gen g;
    for (int n : {16, 32}) {
        Words allOnes(n, 0xFFFFFFFFu), lone(n, 0), other = g.oddNormalized(n);
        lone[0] = 1;
        lone[n - 1] = 0x80000000u;
        for (const Words& m : {allOnes, lone, other}) {
            Words mMinus1 = m, mMinus2 = m;
            // These moduli are odd, so subtracting 1 from the low word needs no borrow.
            mMinus1[0] -= 1;
            mMinus2[0] -= 2;
            Words zero(n, 0), one(n, 0), two(n, 0);
            one[0] = 1;
            two[0] = 2;
            Words eAll(n, 0xFFFFFFFFu), eRandom = g.value(n);
            // allOnes is equal to the first modulus and above the other two, so a base that is not
            // reduced is covered for all three.
            for (const Words& base : {zero, one, mMinus1, mMinus2, allOnes, g.value(n)}) {
                for (const Words& e : {eAll, one, two, eRandom}) {
                    const int ne = n == 16 ? 16 : 2;
                    Words fast(n), ref(n);
                    loongexpmod(n, m.data(), base.data(), ne, e.data(), fast.data());
                    loongexpmodReference(n, m.data(), base.data(), ne, e.data(), ref.data());
                    ASSERT_EQ(fast, ref) << "m " << show(m) << " base " << show(base);
                }
            }
        }
    }
}

TEST(Loong, JacobiSmallTable) {
    struct Case {
        uint32_t a, m;
        int want;
    };
    // A symbol of 1 does not mean that a is a square: 5/9 is 1 because 9 = 3 * 3 counts the symbol
    // of 5/3 twice. 6/9 is 0 because of the shared factor 3.
    const Case cases[] = {{2, 5, -1}, {3, 7, -1}, {0, 9, 0},  {1, 9, 1},   {1, 1, 1},
                          {5, 9, 1},  {6, 9, 0},  {2, 15, 1}, {7, 15, -1}, {1001, 9907, -1}};
    for (const Case& c : cases) {
        uint32_t a[2] = {c.a, 0}, m[2] = {c.m, 0};
        EXPECT_EQ(loongjacobi(2, a, m), c.want) << c.a << "/" << c.m;
    }
}

TEST(Loong, JacobiAgreesWithBinaryMethod) {
    Gen g;
    for (int n : {16, 32}) {
        for (int round = 0; round < 100; ++round) {
            // Every third a is left unreduced and may be larger than m.
            Words m = g.oddNormalized(n), a = round % 3 ? g.below(m) : g.value(n);
            ASSERT_EQ(loongjacobi(n, a.data(), m.data()), refJacobi(a, m)) << show(a);
        }
    }
}

// Values with a common odd factor, equal values and multiples of the modulus all give 0; the
// symbols of small odd values agree with the binary method whatever their sizes.
TEST(Loong, JacobiOfSharedFactorsAndSmallValues) {
    std::mt19937_64 rng(99);
    for (int round = 0; round < 2000; ++round) {
        const uint64_t k = (rng() >> 40) | 1;  // up to 24 bits
        // k has up to 24 bits and t and u up to 38, so the products have at most 62 bits. Twice mv
        // still fits in 64 as well, and mv is odd because k and t are.
        uint64_t t = (rng() >> 26) | 1, u = rng() >> 26;
        uint64_t mv = k * t, av = round % 5 == 0 ? mv * (u % 3) : k * u;
        if (round % 2 == 0) {  // no forced factor: any pair
            mv = rng() | 1;
            av = rng();
        }
        uint32_t m[2] = {static_cast<uint32_t>(mv), static_cast<uint32_t>(mv >> 32)};
        uint32_t a[2] = {static_cast<uint32_t>(av), static_cast<uint32_t>(av >> 32)};
        Words mw(m, m + 2), aw(a, a + 2);
        ASSERT_EQ(loongjacobi(2, a, m), refJacobi(aw, mw)) << av << " / " << mv;
    }
}

TEST(Loong, JacobiAndBezoutAtTheLimitsOfTheirContracts) {
    // Even and zero moduli, all-ones values: some symbol in range, no fault, inputs untouched.
    Gen g;
    for (int round = 0; round < 40; ++round) {
        Words a = g.value(32), m = g.value(32);
        if (round % 4 == 0) m = Words(32, 0);
        // Here a equals m, so the two share every factor.
        if (round % 4 == 1) m = Words(32, 0xFFFFFFFFu), a = m;
        Words a0 = a, m0 = m;
        int j = loongjacobi(32, a.data(), m.data());
        EXPECT_TRUE(j >= -1 && j <= 1);
        EXPECT_EQ(a, a0);
        EXPECT_EQ(m, m0);
    }
    for (auto [u0, v0] : {std::pair<uint32_t, uint32_t>{0, 0}, {5, 0}, {0, 5}, {7, 1}, {12, 18}}) {
        uint32_t u[2] = {u0, 0}, v[2] = {v0, 0}, x[2], y[2], gg[2];
        loongbezout(2, u, v, x, y, gg);
        // The call puts the larger value in u, so {0, 5} comes back as 5 and 0. The identity below
        // is checked with the arrays as returned, not with the values passed in.
        EXPECT_GE(u[0], v[0]);
        // u x - v y = g holds whatever the inputs.
        EXPECT_EQ(static_cast<uint64_t>(u[0]) * x[0] - static_cast<uint64_t>(v[0]) * y[0], gg[0])
            << u0 << "," << v0;
    }
    uint32_t u[2] = {12, 0}, v[2] = {18, 0}, x[2], y[2], gg[2];
    loongbezout(2, u, v, x, y, gg);
    EXPECT_EQ(gg[0], 6u);
}

TEST(Loong, BezoutGivesTheNormalizedPairAndExchangesArguments) {
    Gen g;
    for (int n : {2, 17, 32}) {
        for (int round = 0; round < 20; ++round) {
            Words u = g.value(n), v = g.value(n);
            u[0] |= 1;
            // The shift clears the low bit and the round number sets it, so v is even in half of
            // the rounds. u is kept odd.
            v[0] = v[0] << 1 | (round % 2);  // sometimes even, sometimes odd
            if (round % 5 == 0) v = resized(Words{3}, n);
            Words u0 = u, v0 = v, x(n), y(n), gcd(n);
            loongbezout(n, u.data(), v.data(), x.data(), y.data(), gcd.data());
            // These refer to the saved copies, because the call may exchange u and v in place.
            const Words& big = refCmp(u0, v0) >= 0 ? u0 : v0;
            const Words& small = refCmp(u0, v0) >= 0 ? v0 : u0;
            ASSERT_EQ(u, big);
            ASSERT_EQ(v, small);
            // u x = v y + g
            ASSERT_EQ(refCmp(refMul(u, x), refAdd(refMul(v, y), gcd, 2 * n + 1)), 0);
            Words one(n, 0);
            one[0] = 1;
            // The bounds x < v and y < u are checked just for coprime values with v above 1. For v
            // = 1 they would force x = 0, and 0 = y + 1 has no solution.
            if (refCmp(gcd, one) == 0 && refCmp(v, one) > 0) {
                ASSERT_LT(refCmp(x, v), 0);
                ASSERT_LT(refCmp(y, u), 0);
            }
        }
    }
    // Called with u < v: the arrays come back exchanged.
    uint32_t u[2] = {7, 0}, v[2] = {20, 0}, x[2], y[2], gg[2];
    loongbezout(2, u, v, x, y, gg);
    EXPECT_EQ(u[0], 20u);
    EXPECT_EQ(v[0], 7u);
    EXPECT_EQ(gg[0], 1u);
    // Within the bounds below the one solution is x = 6, y = 17: 120 - 119 = 1.
    EXPECT_EQ(20u * x[0] - 7u * y[0], 1u);
    EXPECT_LT(x[0], 7u);
    EXPECT_LT(y[0], 20u);
}

}  // namespace
