// The C++ runtime's allocation operators throw, which would bring the whole exception machinery
// into the stub; these take their memory from the C runtime and end the program when none is left.
#include <stddef.h>
#include <stdlib.h>

namespace {

void* allocate(size_t n) {
    void* p = malloc(n ? n : 1);
    if (!p) abort();
    return p;
}

}  // namespace

void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
