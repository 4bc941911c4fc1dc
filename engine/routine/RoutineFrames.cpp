// The coroutine frames of routines, kept in size classes after use. A world that keeps starting
// short routines (a light show stepping its lamps, a fade per tile) then reuses the same few
// blocks instead of asking the heap every time.
#include "engine/routine/Routine.hpp"

#include <array>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// NOTE: a kept block is poisoned past its link, so a frame used after its routine ended is
// still caught; the link stays readable for the leak checker, which follows kept blocks by it.
#define PB_POISON(p, n)                                                                            \
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(p) + sizeof(FreeBlock),                      \
                              (n) - sizeof(FreeBlock))
#define PB_UNPOISON(p, n)                                                                          \
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<char*>(p) + sizeof(FreeBlock),                    \
                                (n) - sizeof(FreeBlock))
#else
#define PB_POISON(p, n) ((void)(p), (void)(n))
#define PB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {
namespace {

constexpr std::size_t Granule = 64;
constexpr std::size_t Classes = 32; // frames up to 2 KiB; larger ones go to the heap each time

struct FreeBlock {
    FreeBlock* next;
};

struct FramePool {
    std::mutex mutex;
    std::array<FreeBlock*, Classes> free{};
};

// NOTE: never destroyed: routines of worlds that outlive static destruction still free frames.
FramePool& Pool() {
    static FramePool* pool = new FramePool;
    return *pool;
}

std::size_t ClassOf(std::size_t size) {
    return (size + Granule - 1) / Granule;
}

} // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c == 0 || c > Classes) {
        return ::operator new(size);
    }
    FramePool& pool = Pool();
    {
        std::lock_guard lock(pool.mutex);
        if (FreeBlock* block = pool.free[c - 1]) {
            PB_UNPOISON(block, c * Granule);
            pool.free[c - 1] = block->next;
            return block;
        }
    }
    return ::operator new(c* Granule);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (c == 0 || c > Classes) {
        ::operator delete(frame);
        return;
    }
    FramePool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    auto* block = static_cast<FreeBlock*>(frame);
    block->next = pool.free[c - 1];
    pool.free[c - 1] = block;
    PB_POISON(block, c * Granule);
}

} // namespace engine
