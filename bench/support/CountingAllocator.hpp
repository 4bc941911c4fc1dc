#pragma once
// Replaces the global allocator of a benchmark program with one that counts, so a benchmark
// can show that its loop allocates nothing. Include from exactly one file of each program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace pbbench {
inline std::atomic<long> allocations{0};
} // namespace pbbench

// NOTE: the replaced pair works on malloc/free; GCC mistakes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    pbbench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
