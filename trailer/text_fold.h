// Folding of text as text signatures digest it: bytes 0x21 to 0x7E pass, and each maximal run of
// other bytes becomes one blank; and the count of the bytes that folding leaves unprotected. Each
// in several kernels, chosen by what the processor has; every kernel gives the portable one's
// result for every input.
#pragma once

#include <cstddef>
#include <cstdint>

enum class FoldKernel {
    Portable,  // eight bytes at a time in a 64-bit word, byte by byte around dropped bytes
    Sse2,      // 16 bytes at a time; bytes written one by one where some are dropped
    Ssse3,     // 16 bytes at a time, dropped bytes squeezed out with a shuffle
    Avx2,      // 32 bytes at a time, as Ssse3
};

// Room that foldText may write past the bytes it reports (whole vectors are stored).
inline constexpr size_t kFoldSlack = 32;

// Folds n bytes of in into out, which holds at least n + kFoldSlack bytes, and returns how many
// it wrote. previousPrintable is whether the byte before in[0] was printable (true at the start
// of a text, so that a leading run still gives its blank); it is updated for the next call.
size_t foldText(FoldKernel kernel, const uint8_t* in, size_t n, uint8_t* out,
                bool& previousPrintable);

// The bytes of in[0, n) that text folding does not protect besides blanks and line ends: controls
// other than tab, CR and LF, DEL, and everything above 0x7E. Every kernel counts alike.
size_t countUnprotectedText(FoldKernel kernel, const uint8_t* in, size_t n);

// The fastest kernel this processor runs.
FoldKernel fastestFoldKernel();

// Whether this processor runs the kernel (Portable always).
bool foldKernelSupported(FoldKernel kernel);
