// The eight-limb Montgomery multiplication of loong_montgomery.cpp with the carry-chain
// instructions of newer x86-64 processors (mulx, adcx, adox). The build adds this file only for
// x86-64; loongexpmod calls it only when the processor reports the instructions.
#include <cpuid.h>

#include <cstddef>

#include "crypto/loong_internal.h"

namespace {

using loonginternal::Limb;
using loonginternal::MontgomeryFrame8;

// clang-format off
// Eight-limb Montgomery multiplication with the flag-preserving multiply and the two independent
// carry chains of newer x86-64 processors: each row adds a times one limb of b and then u times
// m, the two halves of every product running on separate carry flags.
#define QVN_MAC(off, lo_t, hi_t)                   \
    "mulxq " #off "(%[p]), %[lo], %[hi]\n\t"        \
    "adcxq %[lo], %[" #lo_t "]\n\t"                 \
    "adoxq %[hi], %[" #hi_t "]\n\t"
// Adds rdx times the eight limbs at base into t0 ... t9. The xorl clears both CF and OF, and from
// there mulx and mov leave the flags alone, adcx touches only CF and adox only OF, so low halves
// and high halves carry independently. An ordinary add or xor placed between the steps would break
// both chains. After the last product a carry may wait in each flag: CF goes into t8, OF into t9,
// and the carry out of t8 then also into t9. The offsets are joined as text and summed by the
// assembler, so base 128 reads 128 + 0 up to 128 + 56.
#define QVN_PASS(base, t0, t1, t2, t3, t4, t5, t6, t7, t8, t9)                            \
    "xorl %k[lo], %k[lo]\n\t"                                                            \
    QVN_MAC(base + 0, t0, t1) QVN_MAC(base + 8, t1, t2) QVN_MAC(base + 16, t2, t3)       \
    QVN_MAC(base + 24, t3, t4) QVN_MAC(base + 32, t4, t5) QVN_MAC(base + 40, t5, t6)     \
    QVN_MAC(base + 48, t6, t7) QVN_MAC(base + 56, t7, t8)                                \
    "movq $0, %[lo]\n\t"                                                                 \
    "adcxq %[lo], %[" #t8 "]\n\t"                                                        \
    "adoxq %[lo], %[" #t9 "]\n\t"                                                        \
    "adcxq %[lo], %[" #t9 "]\n\t"
// One row: t += a b[i], then t += u m with u = t0 * minv, which clears t0; the next row works one
// register further on. boff is where b lies in the frame (0 when squaring a).
#define QVN_ROW(boff, i, t0, t1, t2, t3, t4, t5, t6, t7, t8, t9)             \
    "movq " #boff "+8*" #i "(%[p]), %%rdx\n\t"                                \
    QVN_PASS(0, t0, t1, t2, t3, t4, t5, t6, t7, t8, t9)                        \
    "movq %[" #t0 "], %%rdx\n\t"                                              \
    "imulq 192(%[p]), %%rdx\n\t"                                              \
    QVN_PASS(128, t0, t1, t2, t3, t4, t5, t6, t7, t8, t9)
// A row of the reduction alone: t += u m with u = t0 * minv.
#define QVN_REDUCE_ROW(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9) \
    "movq %[" #t0 "], %%rdx\n\t"                              \
    "imulq 192(%[p]), %%rdx\n\t"                              \
    QVN_PASS(128, t0, t1, t2, t3, t4, t5, t6, t7, t8, t9)
// m added back under the mask hi (all ones when t - m went below zero). The masking clears the
// carry flag, so the carry between limbs waits in dl.
#define QVN_ADD_BACK(off, t)                                                  \
    "movq " #off "(%[p]), %[lo]\n\t" "andq %[hi], %[lo]\n\t"                \
    "btl $0, %%edx\n\t" "adcq %[lo], %[" #t "]\n\t" "setc %%dl\n\t"
// Writes one result limb back to the frame. The offsets used are 0 to 56, where operand a lies, so
// the stores must come after the last row, since every row still reads all of a.
#define QVN_STORE(off, t) "movq %[" #t "], " #off "(%[p])\n\t"
// The full product. The ten registers act as a ring: row i takes r(i) as its lowest limb, and
// because the reduction leaves that limb zero, it can serve as the empty top limb t9 of the next
// row without moving anything. After row 7 the value therefore starts at r8 and runs r8, r9, r0
// ... r5, with r6 as a ninth limb that is 0 or 1, the value being below 2m. The subtraction,
// add-back and stores follow that order. For t = m - 1 the subtraction borrows, hi becomes all
// ones and m is added back; for t = m it leaves 0 and the mask is zero.
#define QVN_MONTGOMERY(boff)                                                                 \
    "xorl %k[r0], %k[r0]\n\t" "xorl %k[r1], %k[r1]\n\t" "xorl %k[r2], %k[r2]\n\t"           \
    "xorl %k[r3], %k[r3]\n\t" "xorl %k[r4], %k[r4]\n\t" "xorl %k[r5], %k[r5]\n\t"           \
    "xorl %k[r6], %k[r6]\n\t" "xorl %k[r7], %k[r7]\n\t" "xorl %k[r8], %k[r8]\n\t"           \
    "xorl %k[r9], %k[r9]\n\t"                                                               \
    QVN_ROW(boff, 0, r0, r1, r2, r3, r4, r5, r6, r7, r8, r9)                                 \
    QVN_ROW(boff, 1, r1, r2, r3, r4, r5, r6, r7, r8, r9, r0)                                 \
    QVN_ROW(boff, 2, r2, r3, r4, r5, r6, r7, r8, r9, r0, r1)                                 \
    QVN_ROW(boff, 3, r3, r4, r5, r6, r7, r8, r9, r0, r1, r2)                                 \
    QVN_ROW(boff, 4, r4, r5, r6, r7, r8, r9, r0, r1, r2, r3)                                 \
    QVN_ROW(boff, 5, r5, r6, r7, r8, r9, r0, r1, r2, r3, r4)                                 \
    QVN_ROW(boff, 6, r6, r7, r8, r9, r0, r1, r2, r3, r4, r5)                                 \
    QVN_ROW(boff, 7, r7, r8, r9, r0, r1, r2, r3, r4, r5, r6)                                 \
    "subq 128(%[p]), %[r8]\n\t" "sbbq 136(%[p]), %[r9]\n\t" "sbbq 144(%[p]), %[r0]\n\t"     \
    "sbbq 152(%[p]), %[r1]\n\t" "sbbq 160(%[p]), %[r2]\n\t" "sbbq 168(%[p]), %[r3]\n\t"     \
    "sbbq 176(%[p]), %[r4]\n\t" "sbbq 184(%[p]), %[r5]\n\t" "sbbq $0, %[r6]\n\t"            \
    "sbbq %[hi], %[hi]\n\t" "xorl %%edx, %%edx\n\t"                                       \
    QVN_ADD_BACK(128, r8) QVN_ADD_BACK(136, r9) QVN_ADD_BACK(144, r0) QVN_ADD_BACK(152, r1) \
    QVN_ADD_BACK(160, r2) QVN_ADD_BACK(168, r3) QVN_ADD_BACK(176, r4) QVN_ADD_BACK(184, r5) \
    QVN_STORE(0, r8) QVN_STORE(8, r9) QVN_STORE(16, r0) QVN_STORE(24, r1)                   \
    QVN_STORE(32, r2) QVN_STORE(40, r3) QVN_STORE(48, r4) QVN_STORE(56, r5)


// f.a <- f.a f.b / R mod m (when squaring, f.a f.a / R mod m), for operands below m.
template <bool square>
inline void montgomery8(MontgomeryFrame8& f) {
    // Ten limbs of running sum and two scratch registers. With p and rdx that makes fourteen of
    // the sixteen general registers, and the stack pointer takes another, so there is no room for
    // a further set of limbs; the squaring has to park intermediate values in the frame for this
    // reason. They start without values because the assembly clears r0 ... r9 itself and writes lo
    // and hi before reading them.
    Limb r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, lo, hi;
    // One base register reaches all operands. The assembly uses fixed byte offsets, so the layout
    // of MontgomeryFrame8 must match them: a at 0, b at 64, m at 128, minv at 192, and from 200
    // eleven spill limbs, the last at 280. Moving or resizing a field means changing the numbers
    // in the macros and in the squaring text as well.
    MontgomeryFrame8* p = &f;
// Operand list shared by both assembly statements, so that the register names in the macros mean
// the same in each. The outputs are early-clobber (&) because they are written while p is still
// needed; without it the compiler could give p the same register as one of them. The frame is read
// and written through p without being listed as an operand, so the memory clobber is what makes
// the compiler store a, b, m and minv beforehand and reload a afterwards. The rdx entry covers the
// implicit factor of mulx.
#define QVN_OPERANDS                                                                       \
    : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), [r4] "=&r"(r4),     \
      [r5] "=&r"(r5), [r6] "=&r"(r6), [r7] "=&r"(r7), [r8] "=&r"(r8), [r9] "=&r"(r9),     \
      [lo] "=&r"(lo), [hi] "=&r"(hi)                                                       \
    : [p] "r"(p)                                                                           \
    : "rdx", "cc", "memory"
    // The 28 cross products split into 16 for the low part and 12 for the high part; with 8
    // squares that is 36 multiplications where a general product takes 64, while the reduction
    // costs the same. In each part the cross products are summed first, then one pass doubles
    // every limb on the CF chain (adcx of a register with itself) while adding the squares on the
    // OF chain. In the high part r0 stands for column 8, so a1 a7 and the low half of a4 a4 both
    // land there. The final value sits in r0 ... r7 with r8 as ninth limb, unlike the order in
    // QVN_MONTGOMERY.
    if constexpr (square) {
        // Each cross product once: a^2 = T, split at R. The low columns (products with
        // i + j <= 7, doubled, and the squares of a0 ... a3) are reduced as in a product, giving
        // S = (T mod R + U m) / R; the high columns follow in the freed registers and the result
        // is S + floor(T / R), below 2m. Columns 8 and 9 of the first part and S wait in spill.
        __asm__ volatile(
        "xorl %k[r0], %k[r0]\n\t"
        "xorl %k[r1], %k[r1]\n\t"
        "xorl %k[r2], %k[r2]\n\t"
        "xorl %k[r3], %k[r3]\n\t"
        "xorl %k[r4], %k[r4]\n\t"
        "xorl %k[r5], %k[r5]\n\t"
        "xorl %k[r6], %k[r6]\n\t"
        "xorl %k[r7], %k[r7]\n\t"
        "xorl %k[r8], %k[r8]\n\t"
        "xorl %k[r9], %k[r9]\n\t"
        "movq 0(%[p]), %%rdx\n\t"
        "xorl %k[lo], %k[lo]\n\t"
        "mulxq 8(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r1]\n\t"
        "adoxq %[hi], %[r2]\n\t"
        "mulxq 16(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r2]\n\t"
        "adoxq %[hi], %[r3]\n\t"
        "mulxq 24(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r3]\n\t"
        "adoxq %[hi], %[r4]\n\t"
        "mulxq 32(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r4]\n\t"
        "adoxq %[hi], %[r5]\n\t"
        "mulxq 40(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r5]\n\t"
        "adoxq %[hi], %[r6]\n\t"
        "mulxq 48(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r6]\n\t"
        "adoxq %[hi], %[r7]\n\t"
        "mulxq 56(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r7]\n\t"
        "adoxq %[hi], %[r8]\n\t"
        "movq $0, %[lo]\n\t"
        "adcxq %[lo], %[r8]\n\t"
        "adoxq %[lo], %[r9]\n\t"
        "adcxq %[lo], %[r9]\n\t"
        "movq 8(%[p]), %%rdx\n\t"
        "xorl %k[lo], %k[lo]\n\t"
        "mulxq 16(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r3]\n\t"
        "adoxq %[hi], %[r4]\n\t"
        "mulxq 24(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r4]\n\t"
        "adoxq %[hi], %[r5]\n\t"
        "mulxq 32(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r5]\n\t"
        "adoxq %[hi], %[r6]\n\t"
        "mulxq 40(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r6]\n\t"
        "adoxq %[hi], %[r7]\n\t"
        "mulxq 48(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r7]\n\t"
        "adoxq %[hi], %[r8]\n\t"
        "movq $0, %[lo]\n\t"
        "adcxq %[lo], %[r8]\n\t"
        "adoxq %[lo], %[r9]\n\t"
        "adcxq %[lo], %[r9]\n\t"
        "movq 16(%[p]), %%rdx\n\t"
        "xorl %k[lo], %k[lo]\n\t"
        "mulxq 24(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r5]\n\t"
        "adoxq %[hi], %[r6]\n\t"
        "mulxq 32(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r6]\n\t"
        "adoxq %[hi], %[r7]\n\t"
        "mulxq 40(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r7]\n\t"
        "adoxq %[hi], %[r8]\n\t"
        "movq $0, %[lo]\n\t"
        "adcxq %[lo], %[r8]\n\t"
        "adoxq %[lo], %[r9]\n\t"
        "adcxq %[lo], %[r9]\n\t"
        "movq 24(%[p]), %%rdx\n\t"
        "xorl %k[lo], %k[lo]\n\t"
        "mulxq 32(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r7]\n\t"
        "adoxq %[hi], %[r8]\n\t"
        "movq $0, %[lo]\n\t"
        "adcxq %[lo], %[r8]\n\t"
        "adoxq %[lo], %[r9]\n\t"
        "adcxq %[lo], %[r9]\n\t"
        "xorl %k[lo], %k[lo]\n\t"
        "movq 0(%[p]), %%rdx\n\t"
        "mulxq %%rdx, %[lo], %[hi]\n\t"
        "adcxq %[r0], %[r0]\n\t"
        "adoxq %[lo], %[r0]\n\t"
        "adcxq %[r1], %[r1]\n\t"
        "adoxq %[hi], %[r1]\n\t"
        "movq 8(%[p]), %%rdx\n\t"
        "mulxq %%rdx, %[lo], %[hi]\n\t"
        "adcxq %[r2], %[r2]\n\t"
        "adoxq %[lo], %[r2]\n\t"
        "adcxq %[r3], %[r3]\n\t"
        "adoxq %[hi], %[r3]\n\t"
        "movq 16(%[p]), %%rdx\n\t"
        "mulxq %%rdx, %[lo], %[hi]\n\t"
        "adcxq %[r4], %[r4]\n\t"
        "adoxq %[lo], %[r4]\n\t"
        "adcxq %[r5], %[r5]\n\t"
        "adoxq %[hi], %[r5]\n\t"
        "movq 24(%[p]), %%rdx\n\t"
        "mulxq %%rdx, %[lo], %[hi]\n\t"
        "adcxq %[r6], %[r6]\n\t"
        "adoxq %[lo], %[r6]\n\t"
        "adcxq %[r7], %[r7]\n\t"
        "adoxq %[hi], %[r7]\n\t"
        "movq $0, %[lo]\n\t"
        "adcxq %[r8], %[r8]\n\t"
        "adoxq %[lo], %[r8]\n\t"
        "adcxq %[r9], %[r9]\n\t"
        "adoxq %[lo], %[r9]\n\t"
        "movq %[r8], 200(%[p])\n\t"
        "movq %[r9], 208(%[p])\n\t"
        "xorl %k[r8], %k[r8]\n\t"
        "xorl %k[r9], %k[r9]\n\t"
        QVN_REDUCE_ROW(r0, r1, r2, r3, r4, r5, r6, r7, r8, r9)
        QVN_REDUCE_ROW(r1, r2, r3, r4, r5, r6, r7, r8, r9, r0)
        QVN_REDUCE_ROW(r2, r3, r4, r5, r6, r7, r8, r9, r0, r1)
        QVN_REDUCE_ROW(r3, r4, r5, r6, r7, r8, r9, r0, r1, r2)
        QVN_REDUCE_ROW(r4, r5, r6, r7, r8, r9, r0, r1, r2, r3)
        QVN_REDUCE_ROW(r5, r6, r7, r8, r9, r0, r1, r2, r3, r4)
        QVN_REDUCE_ROW(r6, r7, r8, r9, r0, r1, r2, r3, r4, r5)
        QVN_REDUCE_ROW(r7, r8, r9, r0, r1, r2, r3, r4, r5, r6)
        "movq %[r8], 216(%[p])\n\t"
        "movq %[r9], 224(%[p])\n\t"
        "movq %[r0], 232(%[p])\n\t"
        "movq %[r1], 240(%[p])\n\t"
        "movq %[r2], 248(%[p])\n\t"
        "movq %[r3], 256(%[p])\n\t"
        "movq %[r4], 264(%[p])\n\t"
        "movq %[r5], 272(%[p])\n\t"
        "movq %[r6], 280(%[p])\n\t"
        "xorl %k[r0], %k[r0]\n\t"
        "xorl %k[r1], %k[r1]\n\t"
        "xorl %k[r2], %k[r2]\n\t"
        "xorl %k[r3], %k[r3]\n\t"
        "xorl %k[r4], %k[r4]\n\t"
        "xorl %k[r5], %k[r5]\n\t"
        "xorl %k[r6], %k[r6]\n\t"
        "xorl %k[r7], %k[r7]\n\t"
        "xorl %k[r8], %k[r8]\n\t"
        "movq 8(%[p]), %%rdx\n\t"
        "xorl %k[lo], %k[lo]\n\t"
        "mulxq 56(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r0]\n\t"
        "adoxq %[hi], %[r1]\n\t"
        "movq $0, %[lo]\n\t"
        "adcxq %[lo], %[r1]\n\t"
        "adoxq %[lo], %[r2]\n\t"
        "adcxq %[lo], %[r2]\n\t"
        "movq 16(%[p]), %%rdx\n\t"
        "xorl %k[lo], %k[lo]\n\t"
        "mulxq 48(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r0]\n\t"
        "adoxq %[hi], %[r1]\n\t"
        "mulxq 56(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r1]\n\t"
        "adoxq %[hi], %[r2]\n\t"
        "movq $0, %[lo]\n\t"
        "adcxq %[lo], %[r2]\n\t"
        "adoxq %[lo], %[r3]\n\t"
        "adcxq %[lo], %[r3]\n\t"
        "movq 24(%[p]), %%rdx\n\t"
        "xorl %k[lo], %k[lo]\n\t"
        "mulxq 40(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r0]\n\t"
        "adoxq %[hi], %[r1]\n\t"
        "mulxq 48(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r1]\n\t"
        "adoxq %[hi], %[r2]\n\t"
        "mulxq 56(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r2]\n\t"
        "adoxq %[hi], %[r3]\n\t"
        "movq $0, %[lo]\n\t"
        "adcxq %[lo], %[r3]\n\t"
        "adoxq %[lo], %[r4]\n\t"
        "adcxq %[lo], %[r4]\n\t"
        "movq 32(%[p]), %%rdx\n\t"
        "xorl %k[lo], %k[lo]\n\t"
        "mulxq 40(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r1]\n\t"
        "adoxq %[hi], %[r2]\n\t"
        "mulxq 48(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r2]\n\t"
        "adoxq %[hi], %[r3]\n\t"
        "mulxq 56(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r3]\n\t"
        "adoxq %[hi], %[r4]\n\t"
        "movq $0, %[lo]\n\t"
        "adcxq %[lo], %[r4]\n\t"
        "adoxq %[lo], %[r5]\n\t"
        "adcxq %[lo], %[r5]\n\t"
        "movq 40(%[p]), %%rdx\n\t"
        "xorl %k[lo], %k[lo]\n\t"
        "mulxq 48(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r3]\n\t"
        "adoxq %[hi], %[r4]\n\t"
        "mulxq 56(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r4]\n\t"
        "adoxq %[hi], %[r5]\n\t"
        "movq $0, %[lo]\n\t"
        "adcxq %[lo], %[r5]\n\t"
        "adoxq %[lo], %[r6]\n\t"
        "adcxq %[lo], %[r6]\n\t"
        "movq 48(%[p]), %%rdx\n\t"
        "xorl %k[lo], %k[lo]\n\t"
        "mulxq 56(%[p]), %[lo], %[hi]\n\t"
        "adcxq %[lo], %[r5]\n\t"
        "adoxq %[hi], %[r6]\n\t"
        "movq $0, %[lo]\n\t"
        "adcxq %[lo], %[r6]\n\t"
        "adoxq %[lo], %[r7]\n\t"
        "adcxq %[lo], %[r7]\n\t"
        "xorl %k[lo], %k[lo]\n\t"
        "movq 32(%[p]), %%rdx\n\t"
        "mulxq %%rdx, %[lo], %[hi]\n\t"
        "adcxq %[r0], %[r0]\n\t"
        "adoxq %[lo], %[r0]\n\t"
        "adcxq %[r1], %[r1]\n\t"
        "adoxq %[hi], %[r1]\n\t"
        "movq 40(%[p]), %%rdx\n\t"
        "mulxq %%rdx, %[lo], %[hi]\n\t"
        "adcxq %[r2], %[r2]\n\t"
        "adoxq %[lo], %[r2]\n\t"
        "adcxq %[r3], %[r3]\n\t"
        "adoxq %[hi], %[r3]\n\t"
        "movq 48(%[p]), %%rdx\n\t"
        "mulxq %%rdx, %[lo], %[hi]\n\t"
        "adcxq %[r4], %[r4]\n\t"
        "adoxq %[lo], %[r4]\n\t"
        "adcxq %[r5], %[r5]\n\t"
        "adoxq %[hi], %[r5]\n\t"
        "movq 56(%[p]), %%rdx\n\t"
        "mulxq %%rdx, %[lo], %[hi]\n\t"
        "adcxq %[r6], %[r6]\n\t"
        "adoxq %[lo], %[r6]\n\t"
        "adcxq %[r7], %[r7]\n\t"
        "adoxq %[hi], %[r7]\n\t"
        "addq 200(%[p]), %[r0]\n\t"
        "adcq 208(%[p]), %[r1]\n\t"
        "adcq $0, %[r2]\n\t"
        "adcq $0, %[r3]\n\t"
        "adcq $0, %[r4]\n\t"
        "adcq $0, %[r5]\n\t"
        "adcq $0, %[r6]\n\t"
        "adcq $0, %[r7]\n\t"
        "adcq $0, %[r8]\n\t"
        "addq 216(%[p]), %[r0]\n\t"
        "adcq 224(%[p]), %[r1]\n\t"
        "adcq 232(%[p]), %[r2]\n\t"
        "adcq 240(%[p]), %[r3]\n\t"
        "adcq 248(%[p]), %[r4]\n\t"
        "adcq 256(%[p]), %[r5]\n\t"
        "adcq 264(%[p]), %[r6]\n\t"
        "adcq 272(%[p]), %[r7]\n\t"
        "adcq 280(%[p]), %[r8]\n\t"
        "subq 128(%[p]), %[r0]\n\t"
        "sbbq 136(%[p]), %[r1]\n\t"
        "sbbq 144(%[p]), %[r2]\n\t"
        "sbbq 152(%[p]), %[r3]\n\t"
        "sbbq 160(%[p]), %[r4]\n\t"
        "sbbq 168(%[p]), %[r5]\n\t"
        "sbbq 176(%[p]), %[r6]\n\t"
        "sbbq 184(%[p]), %[r7]\n\t"
        "sbbq $0, %[r8]\n\t"
        "sbbq %[hi], %[hi]\n\t"
        "xorl %%edx, %%edx\n\t"
        "movq 128(%[p]), %[lo]\n\t"
        "andq %[hi], %[lo]\n\t"
        "btl $0, %%edx\n\t"
        "adcq %[lo], %[r0]\n\t"
        "setc %%dl\n\t"
        "movq 136(%[p]), %[lo]\n\t"
        "andq %[hi], %[lo]\n\t"
        "btl $0, %%edx\n\t"
        "adcq %[lo], %[r1]\n\t"
        "setc %%dl\n\t"
        "movq 144(%[p]), %[lo]\n\t"
        "andq %[hi], %[lo]\n\t"
        "btl $0, %%edx\n\t"
        "adcq %[lo], %[r2]\n\t"
        "setc %%dl\n\t"
        "movq 152(%[p]), %[lo]\n\t"
        "andq %[hi], %[lo]\n\t"
        "btl $0, %%edx\n\t"
        "adcq %[lo], %[r3]\n\t"
        "setc %%dl\n\t"
        "movq 160(%[p]), %[lo]\n\t"
        "andq %[hi], %[lo]\n\t"
        "btl $0, %%edx\n\t"
        "adcq %[lo], %[r4]\n\t"
        "setc %%dl\n\t"
        "movq 168(%[p]), %[lo]\n\t"
        "andq %[hi], %[lo]\n\t"
        "btl $0, %%edx\n\t"
        "adcq %[lo], %[r5]\n\t"
        "setc %%dl\n\t"
        "movq 176(%[p]), %[lo]\n\t"
        "andq %[hi], %[lo]\n\t"
        "btl $0, %%edx\n\t"
        "adcq %[lo], %[r6]\n\t"
        "setc %%dl\n\t"
        "movq 184(%[p]), %[lo]\n\t"
        "andq %[hi], %[lo]\n\t"
        "btl $0, %%edx\n\t"
        "adcq %[lo], %[r7]\n\t"
        "setc %%dl\n\t"
        "movq %[r0], 0(%[p])\n\t"
        "movq %[r1], 8(%[p])\n\t"
        "movq %[r2], 16(%[p])\n\t"
        "movq %[r3], 24(%[p])\n\t"
        "movq %[r4], 32(%[p])\n\t"
        "movq %[r5], 40(%[p])\n\t"
        "movq %[r6], 48(%[p])\n\t"
        "movq %[r7], 56(%[p])\n\t"
        QVN_OPERANDS);
    } else {
        // Offset 64 selects b, so row i multiplies a by the limb at 64 + 8i, for example 88 for i
        // = 3. Only a is overwritten; b, m and minv keep their values for the next call. No C++
        // code reads the register outputs, as the result is left in the frame, and volatile tells
        // the compiler to keep the statement all the same.
        __asm__ volatile(QVN_MONTGOMERY(64) QVN_OPERANDS);
    }
#undef QVN_OPERANDS
}
#undef QVN_MONTGOMERY
#undef QVN_REDUCE_ROW
#undef QVN_STORE
#undef QVN_ADD_BACK
#undef QVN_ROW
#undef QVN_PASS
#undef QVN_MAC
// clang-format on

}  // namespace

namespace loonginternal {

// Used by Montgomery::mul and multiplyAccumulator once hasCarryChains() has returned true. The
// constructor must have put an odd m and minv = -1/m mod 2^64 in the frame, and a and b must be
// below m; the result is again below m, so calls can be chained. Because the result replaces a, an
// exponentiation can keep its running value there. Montgomery::mul loads a as well and would
// destroy that value, which is why expOdd builds its table before the running value is set and
// copies it out before the last mul by one.
void montgomery8Multiply(MontgomeryFrame8& f) { montgomery8<false>(f); }
// Reads only a, m and minv and overwrites a and the spill limbs, so b need not be loaded for it.
// In expOdd a run of five exponent bits thus costs five calls here with no copying, then one load
// of b and one montgomery8Multiply.
void montgomery8Square(MontgomeryFrame8& f) { montgomery8<true>(f); }

// The processor is asked once: the static local is initialized on the first call, which C++
// guarantees to happen once even with several threads, and later calls return the stored answer.
// The Montgomery constructor copies it into fast_ for eight 64-bit limbs, that is for moduli of 15
// or 16 words. On false the portable column loops give the same results; running the assembly
// regardless would stop on an illegal instruction.
bool hasCarryChains() {
    // Leaf 7: BMI2 is bit 8 and ADX bit 19 of EBX.
    static const bool has = [] {
        // The call fills all four registers, but only b, which receives EBX, is examined.
        unsigned a = 0, b = 0, c = 0, d = 0;
        // The call returns 0 when the processor does not offer leaf 7 at all; the feature bits
        // then mean nothing and the answer is no. The second argument picks subleaf 0, where these
        // bits are reported.
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
        // Both are required, since mulx belongs to BMI2 while adcx and adox belong to ADX. The
        // shift binds tighter than the mask: b = 0x00080100 gives 1 for both tests and so true,
        // while b = 0x00000100 has BMI2 alone and gives false. The instructions work on general
        // registers only, so no check for operating-system support of wider registers is needed.
        return (b >> 8 & 1) != 0 && (b >> 19 & 1) != 0;
    }();
    return has;
}

}  // namespace loonginternal
