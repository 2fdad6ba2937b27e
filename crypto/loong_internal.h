// Helpers shared by the loong implementation files; not part of the interface.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace loonginternal {

// Scratch words: on the stack up to N words (every width the system uses), on the heap beyond.
template <int N>
struct Words {
    explicit Words(int n) : p(n <= N ? local : (heap = std::make_unique<uint32_t[]>(n)).get()) {}
    Words(const Words&) = delete;
    Words& operator=(const Words&) = delete;
    uint32_t local[N];
    std::unique_ptr<uint32_t[]> heap;
    uint32_t* p;
};

// Wider limbs for the inner loops: 64 bits where the compiler has a 128-bit product.
#if defined(__SIZEOF_INT128__)
using Limb = uint64_t;
__extension__ typedef unsigned __int128 Wide;
#else
using Limb = uint32_t;
using Wide = uint64_t;
#endif
inline constexpr int kLimbBits = 8 * sizeof(Limb);
inline constexpr int kWordsPerLimb = sizeof(Limb) / sizeof(uint32_t);
inline constexpr int kMaxLimbs = 64 / kWordsPerLimb + 1;  // 64 words and a spare

// limbs <- the n words (zero-extended to the limbs' width).
inline void toLimbs(int n, const uint32_t* words, int limbs, Limb* out) {
    for (int i = 0; i < limbs; ++i) {
        Limb v = 0;
        for (int j = kWordsPerLimb - 1; j >= 0; --j) {
            int w = i * kWordsPerLimb + j;
            v = static_cast<Limb>(static_cast<Wide>(v) << 32 | (w < n ? words[w] : 0));
        }
        out[i] = v;
    }
}

// n words <- the limbs (zero beyond them).
inline void fromLimbs(int limbs, const Limb* in, int n, uint32_t* words) {
    for (int w = 0; w < n; ++w) {
        int i = w / kWordsPerLimb, shift = 32 * (w % kWordsPerLimb);
        words[w] = i < limbs ? static_cast<uint32_t>(in[i] >> shift) : 0;
    }
}

// out (na + nb words) = a * b for operands of different lengths; out must not overlap them.
void mulWords(int na, const uint32_t* a, int nb, const uint32_t* b, uint32_t* out);

// x <- x mod m and, when q is given, q (nx words) <- x / m, for any non-zero m (a zero m leaves x).
void divide(int nm, const uint32_t* m, int nx, uint32_t* x, uint32_t* q);

// The eight-limb Montgomery rows with the carry-chain instructions (loong_montgomery8.cpp): x86-64
// with GNU-style inline assembly only, the one place that asks which processor this is.
#if defined(__x86_64__) && defined(__GNUC__)
#define QVN_CARRY_CHAINS 1

// The operands side by side so that one register addresses them all.
struct alignas(64) MontgomeryFrame8 {
    Limb a[8], b[8], m[8], minv, spill[11];
};
static_assert(offsetof(MontgomeryFrame8, b) == 64 && offsetof(MontgomeryFrame8, m) == 128 &&
              offsetof(MontgomeryFrame8, minv) == 192 && offsetof(MontgomeryFrame8, spill) == 200);

// f.a <- f.a f.b / R mod m, and f.a <- f.a f.a / R mod m, for operands below m (R = 2^512).
void montgomery8Multiply(MontgomeryFrame8& f);
void montgomery8Square(MontgomeryFrame8& f);

// True when the processor has mulx and adcx/adox (BMI2 and ADX), asked once.
bool hasCarryChains();
#else
#define QVN_CARRY_CHAINS 0
#endif

}  // namespace loonginternal
