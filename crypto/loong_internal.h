// Helpers shared by the loong implementation files; not part of the interface.
#pragma once

#include <bit>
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

// x <- x mod m and, when q is given, q (nx words) <- x / m, for any non-zero m (a zero m leaves x).
void divide(int nm, const uint32_t* m, int nx, uint32_t* x, uint32_t* q);

}  // namespace loonginternal
