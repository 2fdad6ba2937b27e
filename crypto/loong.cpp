/*
 * The basic word-array operations work here on 32-bit words, with 64-bit intermediates carrying
 * the overflow, borrow or remainder from one word to the next. Shifts by a count move whole words
 * first and then the remaining bits; loongnormalize and loongoddpart count zero bits and leave the
 * moving to them. Nothing is kept between calls, and array lengths are taken on trust from the
 * caller.
 */
#include "crypto/loong.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "crypto/loong_internal.h"

void loongadd(int n, const uint32_t* a, const uint32_t* b, uint32_t* out) {
    uint64_t carry = 0;
    for (int k = 0; k < n; ++k) {
        uint64_t s = static_cast<uint64_t>(a[k]) + b[k] + carry;
        out[k] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
    if (carry != 0) std::printf("Overflow occured in loongadd\n");
}

void loongsub(int n, const uint32_t* a, const uint32_t* b, uint32_t* out) {
    uint64_t borrow = 0;
    for (int k = 0; k < n; ++k) {
        uint64_t d = static_cast<uint64_t>(a[k]) - b[k] - borrow;
        out[k] = static_cast<uint32_t>(d);
        // A negative difference wraps to 64 bits with its upper half all ones, so bit 32 is the
        // borrow: 0 - 1 stores 0xFFFFFFFF and borrows 1.
        borrow = (d >> 32) & 1;
    }
    if (borrow != 0) std::printf("Subtraction underflow in loongsub\n");
}

void loongaddat(uint64_t v, int k, uint32_t* p) {
    uint64_t s = static_cast<uint64_t>(p[k]) + (v & 0xFFFFFFFFu);
    p[k] = static_cast<uint32_t>(s);
    // This can reach 2^32, one more than a word holds, so the carry stays 64 bits wide. The loop
    // has no bound of its own.
    uint64_t carry = (s >> 32) + (v >> 32);
    for (int i = k + 1; carry != 0; ++i) {
        s = static_cast<uint64_t>(p[i]) + carry;
        p[i] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
}

// out (na + nb words) = a * b. Row by row with the carry kept in a register; each row's sum fits
// 64 bits because (2^32-1)^2 + 2 (2^32-1) < 2^64.
void loonginternal::mulWords(int na, const uint32_t* a, int nb, const uint32_t* b, uint32_t* out) {
    // The rows add onto what out holds, so it must start at zero.
    loongzero(na + nb, out);
    for (int i = 0; i < na; ++i) {
        uint64_t carry = 0;
        const uint64_t ai = a[i];
        for (int j = 0; j < nb; ++j) {
            uint64_t t = ai * b[j] + out[i + j] + carry;
            out[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        // Plain assignment is enough: earlier rows ended one word lower, so this word is still
        // zero.
        out[i + nb] = static_cast<uint32_t>(carry);
    }
}

void loongmul(int n, const uint32_t* a, const uint32_t* b, uint32_t* out) {
    // Gives what adding every word product with loongaddat gives.
    loonginternal::mulWords(n, a, n, b, out);
}

int loongcmp(int na, const uint32_t* a, int nb, const uint32_t* b) {
    // Starts at the top of the longer operand, so a non-zero high word there decides even when the
    // other array has ended.
    for (int k = (na > nb ? na : nb) - 1; k >= 0; --k) {
        uint32_t x = k < na ? a[k] : 0;
        uint32_t y = k < nb ? b[k] : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

bool loongless(int n, const uint32_t* a, const uint32_t* b) { return loongcmp(n, a, n, b) < 0; }

void loongcopy(int n, const uint32_t* src, uint32_t* dst) {
    if (n > 0 && src != dst) std::memmove(dst, src, static_cast<size_t>(n) * sizeof(uint32_t));
}

void loongzero(int n, uint32_t* p) {
    if (n > 0) std::memset(p, 0, static_cast<size_t>(n) * sizeof(uint32_t));
}

bool loongiszero(int n, const uint32_t* p) {
    for (int k = 0; k < n; ++k)
        if (p[k] != 0) return false;
    return true;
}

bool loongisone(int n, const uint32_t* p) {
    if (n < 1 || p[0] != 1) return false;
    return loongiszero(n - 1, p + 1);
}

void loongswap(int n, uint32_t* a, uint32_t* b) {
    for (int k = 0; k < n; ++k) {
        uint32_t t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
}

void loongshl1(int n, uint32_t* p) {
    // Goes from the top down so that p[k - 1] still has its old value when its top bit is taken;
    // loongshr1 goes upward for the same reason.
    for (int k = n - 1; k > 0; --k) p[k] = (p[k] << 1) | (p[k - 1] >> 31);
    if (n > 0) p[0] <<= 1;
}

void loongshr1(int n, uint32_t* p) {
    for (int k = 0; k < n - 1; ++k) p[k] = (p[k] >> 1) | (p[k + 1] << 31);
    if (n > 0) p[n - 1] >>= 1;
}

void loongshl(int n, uint32_t* p, int bits) {
    if (bits <= 0) return;
    // A shift by 37 becomes one whole word and 5 bits.
    int w = bits / 32, s = bits % 32;
    if (w >= n) {
        loongzero(n, p);
        return;
    }
    if (w > 0) {
        for (int k = n - 1; k >= w; --k) p[k] = p[k - w];
        loongzero(w, p);
    }
    // The guard matters: with s = 0 the expression would shift a 32-bit word by 32, which is
    // undefined.
    if (s > 0) {
        for (int k = n - 1; k > w; --k) p[k] = (p[k] << s) | (p[k - 1] >> (32 - s));
        p[w] <<= s;
    }
}

void loongshr(int n, uint32_t* p, int bits) {
    if (bits <= 0) return;
    int w = bits / 32, s = bits % 32;
    if (w >= n) {
        loongzero(n, p);
        return;
    }
    if (w > 0) {
        for (int k = 0; k < n - w; ++k) p[k] = p[k + w];
        loongzero(w, p + n - w);
    }
    if (s > 0) {
        // Words from n - w upward are already zero, so the last word with content is shifted alone
        // below.
        for (int k = 0; k < n - w - 1; ++k) p[k] = (p[k] >> s) | (p[k + 1] << (32 - s));
        p[n - w - 1] >>= s;
    }
}

int loongnormalize(int n, uint32_t* p) {
    int top = n - 1;
    while (top >= 0 && p[top] == 0) --top;
    if (top < 0) return -1;
    // Zero words above the top one count 32 each: with n = 4 and p[2] = 1 as the highest non-zero
    // word, the shift is 32 + 31 = 63.
    int shift = 32 * (n - 1 - top) + std::countl_zero(p[top]);
    loongshl(n, p, shift);
    return shift;
}

int loongoddpart(int n, uint32_t* p) {
    int k = 0;
    while (k < n && p[k] == 0) ++k;
    if (k == n) return -1;
    // For the words {0, 8} this is 32 + 3 = 35, and p becomes 1.
    int shift = 32 * k + std::countr_zero(p[k]);
    loongshr(n, p, shift);
    return shift;
}

uint32_t loongmodword(int n, const uint32_t* p, uint32_t d) {
    uint64_t r = 0;
    // Long division from the top word. r stays below d, so r << 32 with the next word fits 64
    // bits. For the words {5, 1} and d = 7, r is 1, then (2^32 + 5) % 7 = 2.
    for (int k = n - 1; k >= 0; --k) r = ((r << 32) | p[k]) % d;
    return static_cast<uint32_t>(r);
}
