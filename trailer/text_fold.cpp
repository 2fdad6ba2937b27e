/*
 * Folds text and counts unprotected bytes by classifying 8, 16 or 32 bytes at once. foldText and
 * countUnprotectedText pick the routine for the kernel, which the caller must know the processor
 * runs, as neither checks. The vector routines take whole blocks and leave the rest to the
 * portable ones. One flag, whether the previous byte was printable, passes through blocks and
 * calls, so a run cut by a boundary still gives one blank. Folding stores whole blocks but
 * advances only by the kept bytes, so the next store overwrites the surplus.
 */
#include "trailer/text_fold.h"

#include <bit>
#include <cstring>
#include <initializer_list>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define QVN_FOLD_X86 1
#endif

namespace {

// foldEight hands a flag to the next byte of the text with a left shift by 8 and finds the last
// byte's flag in bit 63; both depend on this byte order.
static_assert(std::endian::native == std::endian::little, "byte k of a word is bits 8k..");

constexpr uint64_t kHigh = 0x8080808080808080ull;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
// Added to bytes already cut to seven bits, so the largest sum is 0xDE and nothing carries into
// the next byte. 0x20 gives 0x7F with bit 7 clear, 0x21 gives 0x80 with it set.
constexpr uint64_t kAdd5F = 0x5F5F5F5F5F5F5F5Full;  // sets bit 7 of a 7-bit byte >= 0x21
constexpr uint64_t kAdd01 = 0x0101010101010101ull;  // sets bit 7 of the byte 0x7F
constexpr uint64_t kBlanks = 0x2020202020202020ull;

// Folds eight bytes at once when none of them is dropped, which is most of ordinary text.
inline bool foldEight(const uint8_t* in, uint8_t* out, size_t& previous) {
    uint64_t x;
    std::memcpy(&x, in, 8);
    const uint64_t low7 = x & kLow7;
    // Bit 7 of each byte ends up set for 0x21 to 0x7E: the first term sets the lower bound, the
    // second takes out 0x7F, and ~x takes out bytes from 0x80 up.
    const uint64_t printable = (low7 + kAdd5F) & ~(low7 + kAdd01) & ~x & kHigh;
    const uint64_t other = ~printable & kHigh;
    // A byte is dropped when it and the byte before it are both unprintable; for the first byte,
    // previous stands in for the one before. In "a", blank, tab, "b" only the tab is flagged.
    const uint64_t dropped = other & ((other << 8) | (previous ? 0 : 0x80));
    // Leaves before out or previous has changed, so foldBytes can do the same eight bytes again
    // from the start.
    if (dropped != 0) return false;
    // Moves each flag to bit 0 and multiplies, which turns 0x80 into 0xFF within its own byte: a
    // mask of the bytes to replace by blanks.
    const uint64_t blanks = (other >> 7) * 0xFF;
    const uint64_t folded = (x & ~blanks) | (kBlanks & blanks);
    std::memcpy(out, &folded, 8);
    previous = printable >> 63;
    return true;
}

// A byte is kept when it is printable or follows a printable one (the run's one blank); the
// output position advances only for kept bytes, so a dropped byte is overwritten by the next.
inline size_t foldBytes(const uint8_t* in, size_t n, uint8_t* out, size_t& previous) {
    size_t used = 0;
    for (size_t k = 0; k < n; ++k) {
        const uint8_t c = in[k];
        // The subtraction wraps in eight bits, so one comparison tests both ends: 0x7E gives 0x5D
        // and passes, 0x7F gives 0x5E and fails, 0x20 wraps to 0xFF and fails.
        const size_t printable = static_cast<uint8_t>(c - 0x21) < 0x5E ? 1 : 0;
        const uint8_t keep = static_cast<uint8_t>(0u - printable);  // 0xFF: printable
        out[used] = static_cast<uint8_t>((c & keep) | (' ' & ~keep));
        // For "a\r\nb" after a printable byte, used goes 1, 2, 2, 3: the blank written for \n is
        // overwritten by b, giving "a b".
        used += printable | previous;
        previous = printable;
    }
    return used;
}

size_t foldPortable(const uint8_t* in, size_t n, uint8_t* out, size_t& previous) {
    size_t used = 0;
    size_t k = 0;
    while (k < n) {
        if (k + 8 <= n && foldEight(in + k, out + used, previous)) {
            k += 8;
            used += 8;
            continue;
        }
        // Only these eight bytes, or the shorter tail, go one by one; after them whole words are
        // tried again.
        const size_t count = n - k < 8 ? n - k : 8;
        used += foldBytes(in + k, count, out + used, previous);
        k += count;
    }
    return used;
}

// Bit 7 of each byte of x that is zero (exact, no carries between bytes).
inline uint64_t zeroBytes(uint64_t x) { return ~(((x & kLow7) + kLow7) | x) & kHigh; }

size_t countPortable(const uint8_t* bytes, size_t n) {
    constexpr uint64_t kAdd60 = 0x6060606060606060ull;  // sets bit 7 of a 7-bit byte >= 0x20
    size_t count = 0;
    size_t i = 0;
    while (i + 8 <= n) {
        // Per-byte counters (one bit each round), summed across the word before they can overflow.
        uint64_t lanes = 0;
        for (int round = 0; round < 255 && i + 8 <= n; ++round, i += 8) {
            uint64_t x;
            std::memcpy(&x, bytes + i, 8);
            const uint64_t high = x & kHigh;
            const uint64_t low7 = x & kLow7;
            // A control is a byte whose sum stays below 0x80: 0x1F + 0x60 is 0x7F, while 0x20 +
            // 0x60 is 0x80.
            const uint64_t control = ~(low7 + kAdd60) & kHigh;
            const uint64_t del = (low7 + kAdd01) & kHigh;
            // The XOR makes a byte zero just where it equals tab, LF or CR. A byte such as 0x89
            // becomes 0x80, not zero, and so is still counted.
            const uint64_t allowed = zeroBytes(x ^ 0x0909090909090909ull) |
                                     zeroBytes(x ^ 0x0A0A0A0A0A0A0A0Aull) |
                                     zeroBytes(x ^ 0x0D0D0D0D0D0D0D0Dull);
            lanes += (high | ((control | del) & ~high & ~allowed)) >> 7;
        }
        // Pairs of lanes into 16-bit lanes (at most 510 each), then their sum (at most 2040).
        const uint64_t pairs =
            (lanes & 0x00FF00FF00FF00FFull) + ((lanes >> 8) & 0x00FF00FF00FF00FFull);
        // The multiplication adds all four 16-bit lanes into the top one: lanes 1, 2, 0 and 3 give
        // 6 there.
        count += static_cast<size_t>((pairs * 0x0001000100010001ull) >> 48);
    }
    for (; i < n; ++i) {
        const uint8_t c = bytes[i];
        const bool kept = (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\r' || c == '\n';
        count += kept ? 0 : 1;
    }
    return count;
}

#ifdef QVN_FOLD_X86

// For each set of kept bytes among eight (bit j: byte j kept), the shuffle that moves them to the
// front in order, and how many there are.
struct SqueezeTable {
    alignas(8) uint8_t shuffle[256][8];
    // Also serves countSse2 as a table of bit counts.
    uint8_t count[256];
    constexpr SqueezeTable() : shuffle{}, count{} {
        for (int mask = 0; mask < 256; ++mask) {
            // For mask 0x26 (bits 1, 2 and 5) the shuffle begins 1, 2, 5, the other five entries
            // become 0x80 and the count is 3.
            int n = 0;
            for (int j = 0; j < 8; ++j) {
                if ((mask >> j) & 1) shuffle[mask][n++] = static_cast<uint8_t>(j);
            }
            for (int j = n; j < 8; ++j) shuffle[mask][j] = 0x80;  // zero; overwritten later
            count[mask] = static_cast<uint8_t>(n);
        }
    }
};
constexpr SqueezeTable kSqueeze;

// Sixteen bytes classified: folded (printable bytes kept, the others blanks), which are kept
// (bit j: byte j is printable or follows a printable byte) and whether the last is printable.
// Printable is 0x21..0x7E, compared signed after flipping the top bit.
struct Sixteen {
    __m128i folded;
    unsigned kept;
    size_t lastPrintable;
};

__attribute__((target("sse2"))) inline Sixteen classifySixteen(const uint8_t* in, size_t previous) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i flipped = _mm_xor_si128(x, _mm_set1_epi8(-128));
    // Flipped, 0x21 is -95 and 0x7E is -2, both inside the open range -96 to -1. 0x20 becomes -96,
    // 0x7F becomes -1 and 0x80 becomes 0, all outside.
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(flipped, _mm_set1_epi8(-96)),
                                            _mm_cmpgt_epi8(_mm_set1_epi8(-1), flipped));
    const unsigned p = static_cast<unsigned>(_mm_movemask_epi8(printable));
    // Shifting p left marks the byte after each printable one, and previous does the same for byte
    // 0. The mask cuts off bit 16, which belongs to the next block and travels there as
    // lastPrintable.
    return {
        _mm_or_si128(_mm_and_si128(printable, x), _mm_andnot_si128(printable, _mm_set1_epi8(' '))),
        (p | (p << 1) | static_cast<unsigned>(previous)) & 0xFFFF, p >> 15};
}

__attribute__((target("sse2"))) size_t foldSse2(const uint8_t* in, size_t n, uint8_t* out,
                                                size_t& previous) {
    size_t used = 0;
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const Sixteen c = classifySixteen(in + k, previous);
        const __m128i folded = c.folded;
        const unsigned kept = c.kept;
        // used never exceeds k, so this store ends within the first n bytes of out. When bytes are
        // dropped, the loop below writes the block again from the same position.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + used), folded);
        if (kept == 0xFFFF) {
            used += 16;
        } else {
            alignas(16) uint8_t bytes[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(bytes), folded);
            for (int j = 0; j < 16; ++j) {
                out[used] = bytes[j];
                used += (kept >> j) & 1;
            }
        }
        previous = c.lastPrintable;
    }
    return used + foldPortable(in + k, n - k, out + used, previous);
}

__attribute__((target("ssse3"))) inline size_t squeezeEight(__m128i folded, unsigned kept,
                                                            uint8_t* out) {
    // kept must be below 256, as it indexes the table. Eight bytes are stored whatever the count,
    // so the groups have to be squeezed in text order, each starting where the kept bytes of the
    // last one end.
    const __m128i shuffle =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kSqueeze.shuffle[kept]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(folded, shuffle));
    return kSqueeze.count[kept];
}

__attribute__((target("ssse3"))) size_t foldSsse3(const uint8_t* in, size_t n, uint8_t* out,
                                                  size_t& previous) {
    size_t used = 0;
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const Sixteen c = classifySixteen(in + k, previous);
        const __m128i folded = c.folded;
        const unsigned kept = c.kept;
        if (kept == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + used), folded);
            used += 16;
        } else {
            used += squeezeEight(folded, kept & 0xFF, out + used);
            used += squeezeEight(_mm_srli_si128(folded, 8), kept >> 8, out + used);
        }
        previous = c.lastPrintable;
    }
    return used + foldPortable(in + k, n - k, out + used, previous);
}

__attribute__((target("avx2"))) size_t foldAvx2(const uint8_t* in, size_t n, uint8_t* out,
                                                size_t& previous) {
    size_t used = 0;
    size_t k = 0;
    const __m256i flip = _mm256_set1_epi8(-128);
    const __m256i low = _mm256_set1_epi8(-96);
    const __m256i high = _mm256_set1_epi8(-1);
    const __m256i blank = _mm256_set1_epi8(' ');
    for (; k + 32 <= n; k += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
        const __m256i flipped = _mm256_xor_si256(x, flip);
        const __m256i printable =
            _mm256_and_si256(_mm256_cmpgt_epi8(flipped, low), _mm256_cmpgt_epi8(high, flipped));
        const uint32_t p = static_cast<uint32_t>(_mm256_movemask_epi8(printable));
        // No mask is needed as in classifySixteen: the shift pushes bit 31 out of the 32-bit word,
        // and p >> 31 below carries it to the next block.
        const uint32_t kept = p | (p << 1) | static_cast<uint32_t>(previous);
        const __m256i folded = _mm256_blendv_epi8(blank, x, printable);
        if (kept == 0xFFFFFFFFu) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + used), folded);
            used += 32;
        } else {
            // The squeeze works on eight bytes of a 128-bit register, so the block is split into
            // halves and each half into two groups, lowest first.
            const __m128i lower = _mm256_castsi256_si128(folded);
            const __m128i upper = _mm256_extracti128_si256(folded, 1);
            used += squeezeEight(lower, kept & 0xFF, out + used);
            used += squeezeEight(_mm_srli_si128(lower, 8), (kept >> 8) & 0xFF, out + used);
            used += squeezeEight(upper, (kept >> 16) & 0xFF, out + used);
            used += squeezeEight(_mm_srli_si128(upper, 8), kept >> 24, out + used);
        }
        previous = p >> 31;
    }
    // The tail of up to 31 bytes continues with the flag of the last block, so a run that crosses
    // into it gets no second blank.
    return used + foldPortable(in + k, n - k, out + used, previous);
}

// The bytes outside 0x20..0x7E other than tab, LF and CR, 16 at a time.
__attribute__((target("sse2"))) size_t countSse2(const uint8_t* in, size_t n) {
    size_t count = 0;
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        const __m128i flipped = _mm_xor_si128(x, _mm_set1_epi8(-128));
        // The lower bound is -97 here, one less than in classifySixteen, because a blank (flipped
        // to -96) is not to be counted.
        const __m128i plain = _mm_and_si128(_mm_cmpgt_epi8(flipped, _mm_set1_epi8(-97)),
                                            _mm_cmpgt_epi8(_mm_set1_epi8(-1), flipped));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\t')),
                                          _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')),
                                                       _mm_cmpeq_epi8(x, _mm_set1_epi8('\r'))));
        const unsigned kept = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(plain, ends)));
        // The inversion also sets the bits above 15, so each half is masked before it indexes the
        // table. With kept 0xFFFE the halves are 1 and 0, which adds one byte.
        count += kSqueeze.count[~kept & 0xFF] + kSqueeze.count[(~kept >> 8) & 0xFF];
    }
    return count + countPortable(in + k, n - k);
}

__attribute__((target("avx2,popcnt"))) size_t countAvx2(const uint8_t* in, size_t n) {
    size_t count = 0;
    size_t k = 0;
    for (; k + 32 <= n; k += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
        const __m256i flipped = _mm256_xor_si256(x, _mm256_set1_epi8(-128));
        const __m256i plain = _mm256_and_si256(_mm256_cmpgt_epi8(flipped, _mm256_set1_epi8(-97)),
                                               _mm256_cmpgt_epi8(_mm256_set1_epi8(-1), flipped));
        const __m256i ends =
            _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('\t')),
                            _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('\n')),
                                            _mm256_cmpeq_epi8(x, _mm256_set1_epi8('\r'))));
        const uint32_t kept =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(plain, ends)));
        count += static_cast<size_t>(__builtin_popcount(~kept));
    }
    return count + countPortable(in + k, n - k);
}

#endif  // QVN_FOLD_X86

}  // namespace

bool foldKernelSupported(FoldKernel kernel) {
    switch (kernel) {
        case FoldKernel::Portable: return true;
#ifdef QVN_FOLD_X86
        case FoldKernel::Sse2: return __builtin_cpu_supports("sse2");
        case FoldKernel::Ssse3: return __builtin_cpu_supports("ssse3");
        case FoldKernel::Avx2: return __builtin_cpu_supports("avx2");
#else
        default: return false;
#endif
    }
    return false;
}

FoldKernel fastestFoldKernel() {
    // Worked out once, on the first call; the language makes that initialisation safe when several
    // threads arrive together.
    static const FoldKernel fastest = [] {
#ifdef QVN_FOLD_X86
        __builtin_cpu_init();
#endif
        // Ordered from widest to narrowest, as the first supported kernel wins. Without x86
        // support none of them passes and Portable is left.
        for (FoldKernel k : {FoldKernel::Avx2, FoldKernel::Ssse3, FoldKernel::Sse2}) {
            if (foldKernelSupported(k)) return k;
        }
        return FoldKernel::Portable;
    }();
    return fastest;
}

size_t foldText(FoldKernel kernel, const uint8_t* in, size_t n, uint8_t* out,
                bool& previousPrintable) {
    // The kernels add and OR the flag into counts and masks, so it travels as 0 or 1 and is turned
    // back into a bool at the end.
    size_t previous = previousPrintable ? 1 : 0;
    size_t used = 0;
    switch (kernel) {
#ifdef QVN_FOLD_X86
        case FoldKernel::Sse2: used = foldSse2(in, n, out, previous); break;
        case FoldKernel::Ssse3: used = foldSsse3(in, n, out, previous); break;
        case FoldKernel::Avx2: used = foldAvx2(in, n, out, previous); break;
#endif
        default: used = foldPortable(in, n, out, previous); break;
    }
    previousPrintable = previous != 0;
    return used;
}

size_t countUnprotectedText(FoldKernel kernel, const uint8_t* in, size_t n) {
    switch (kernel) {
#ifdef QVN_FOLD_X86
        case FoldKernel::Sse2:
        // Counting moves no bytes, so the SSSE3 shuffle has no use here and both kernels share one
        // routine.
        case FoldKernel::Ssse3: return countSse2(in, n);
        case FoldKernel::Avx2: return countAvx2(in, n);
#endif
        default: return countPortable(in, n);
    }
}
