// Every folding kernel this processor runs must give the portable kernel's bytes, whole and split.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "trailer/text_fold.h"

namespace {

// Folds in two calls, with previous going through both in turn and its last value given back in
// after. The final resize cuts off the slack and any unused bytes.
std::vector<uint8_t> fold(FoldKernel kernel, const uint8_t* data, size_t size, size_t split,
                          bool previous, bool& after) {
    std::vector<uint8_t> out(size + kFoldSlack);
    size_t n = foldText(kernel, data, split, out.data(), previous);
    n += foldText(kernel, data + split, size - split, out.data() + n, previous);
    out.resize(n);
    after = previous;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool previous = (data[0] & 1) != 0;
    // The first byte is control, not text, so the cut in the remaining bytes is split - 1. With
    // size 10 and first byte 25, previous is true, split is 5, and the 9 bytes are cut into 4 and
    // 5.
    const size_t split = size > 1 ? data[0] % size : 0;
    bool expectedAfter = false;
    const std::vector<uint8_t> expected = fold(FoldKernel::Portable, data + 1, size - 1,
                                               split > 0 ? split - 1 : 0, previous, expectedAfter);
    for (FoldKernel kernel : {FoldKernel::Sse2, FoldKernel::Ssse3, FoldKernel::Avx2}) {
        if (!foldKernelSupported(kernel)) continue;
        bool after = false;
        const std::vector<uint8_t> got =
            fold(kernel, data + 1, size - 1, split > 0 ? split - 1 : 0, previous, after);
        // The state left behind must match too, since the next piece of text would start from it.
        if (got != expected || after != expectedAfter) std::abort();
    }
    return 0;
}
