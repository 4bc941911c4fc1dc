#include "tests/support/CountingAllocator.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <vector>

namespace {

constexpr int MaxTraces = 1024;
constexpr int MaxDepth = 40;

struct Trace {
    void* frames[MaxDepth];
    int depth = 0;
};

// Every thread's allocations, each thread counting in a slot of its own so that counting needs
// no locked instruction; threads past the last slot share it.
constexpr int CountSlots = 256;
struct alignas(64) CountSlot {
    std::atomic<long> count{0};
};
CountSlot countSlots[CountSlots];
std::atomic<int> slotsTaken{0};

// NOTE: initial-exec so that reaching these from inside malloc never allocates (a dynamic TLS
// block would be made by malloc on first use).
#define PB_TLS thread_local __attribute__((tls_model("initial-exec")))
PB_TLS CountSlot* mySlot = nullptr;
PB_TLS long counted = 0;
PB_TLS bool counting = false;
PB_TLS bool inside = false; // in our own bookkeeping: its allocations are not counted
PB_TLS int traceWanted = 0;
PB_TLS int traces = 0;
// Written only by the thread counting with traces on.
Trace traceStore[MaxTraces];
std::atomic<bool> traceStoreTaken{false};

// NOTE: not inlined, so recorded call stacks always begin with it and the allocator entry.
__attribute__((noinline)) void Counted() {
    ++counted;
    if (traces < traceWanted) {
        inside = true;
        Trace& t = traceStore[traces++];
        t.depth = backtrace(t.frames, MaxDepth);
        inside = false;
    }
}

// Inlined into each allocator entry, so recorded call stacks have the same shape in every build.
__attribute__((always_inline)) inline void Seen() {
    if (mySlot == nullptr) [[unlikely]] {
        mySlot = &countSlots[std::min(slotsTaken.fetch_add(1), CountSlots - 1)];
    }
    if (mySlot == &countSlots[CountSlots - 1]) [[unlikely]] {
        mySlot->count.fetch_add(1, std::memory_order_relaxed);
    } else {
        // Only this thread writes its slot.
        mySlot->count.store(mySlot->count.load(std::memory_order_relaxed) + 1,
                            std::memory_order_relaxed);
    }
    if (counting && !inside) [[unlikely]] {
        Counted();
    }
}

// One line of backtrace_symbols, "module(symbol+0x12) [0x...]", with the symbol demangled.
std::string Readable(const char* line) {
    std::string text(line);
    size_t open = text.find('('), plus = text.find('+', open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) {
        return text;
    }
    std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !name) {
        return text;
    }
    std::string out = text.substr(0, open + 1) + name + text.substr(plus);
    std::free(name);
    return out;
}

} // namespace

namespace pbtest {

long Allocations() {
    long sum = 0;
    for (const CountSlot& slot : countSlots) {
        sum += slot.count.load(std::memory_order_relaxed);
    }
    return sum;
}

ThreadAllocations::ThreadAllocations() {
    inside = true;
    const char* wanted = std::getenv("PB_ALLOC_TRACE");
    traceWanted = wanted ? std::atoi(wanted) : 1;
    if (traceWanted < 0 || traceWanted > MaxTraces) {
        traceWanted = MaxTraces;
    }
    // One thread at a time keeps call stacks; a second count at once only counts.
    ownsTraces_ = !traceStoreTaken.exchange(true);
    if (!ownsTraces_) {
        traceWanted = 0;
    }
    // NOTE: the first backtrace loads the unwinder; done here, not inside a counted allocation.
    void* warm[2];
    backtrace(warm, 2);
    traces = 0;
    counted = 0;
    counting = true;
    inside = false;
}

ThreadAllocations::~ThreadAllocations() {
    counting = false;
    traceWanted = 0;
    if (ownsTraces_) {
        traceStoreTaken = false;
    }
}

long ThreadAllocations::Count() const {
    return counted;
}

std::string ThreadAllocations::Where() const {
    bool was = inside;
    inside = true;
    long seen = counted;
    std::string out;
    // Allocations from the same call stack are told once, with how many there were.
    std::vector<bool> told(static_cast<size_t>(traces), false);
    for (int i = 0; i < traces; ++i) {
        if (told[i]) {
            continue;
        }
        const Trace& t = traceStore[i];
        int same = 0;
        for (int k = i; k < traces; ++k) {
            const Trace& o = traceStore[k];
            if (!told[k] && o.depth == t.depth &&
                std::memcmp(o.frames, t.frames, sizeof(void*) * t.depth) == 0) {
                told[k] = true;
                ++same;
            }
        }
        out += "allocation " + std::to_string(i + 1);
        out += same > 1 ? " (and " + std::to_string(same - 1) + " more from here):\n" : ":\n";
        char** lines = backtrace_symbols(t.frames, t.depth);
        // The first frames are this file's hook and the allocator itself (under the sanitizer,
        // its insides up to the entry point that was called).
        int first = 2;
        for (int f = 0; lines && f < std::min(t.depth, 16); ++f) {
            if (std::strstr(lines[f], "libasan")) {
                first = f;
            }
        }
        for (int f = first; lines && f < t.depth; ++f) {
            out += "  " + Readable(lines[f]) + "\n";
        }
        std::free(lines);
    }
    if (seen > traces) {
        out += std::to_string(seen - traces) +
               " more not traced (PB_ALLOC_TRACE=N traces the first N, at most " +
               std::to_string(MaxTraces) + ")\n";
    }
    inside = was;
    return out;
}

} // namespace pbtest

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns malloc; it calls a hook for every allocation instead. (GCC ships no header
// for the sanitizer's allocator interface.)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, size_t) {
    Seen();
}
void OnFree(const volatile void*) {}
[[maybe_unused]] const int installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
} // namespace
#else
// glibc's own entry points; a program that defines malloc and its kin replaces the allocator
// for every library it loads.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size) {
    Seen();
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    Seen();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    if (size > 0) {
        Seen();
    }
    return __libc_realloc(p, size);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(size_t alignment, size_t size) {
    Seen();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Seen();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    Seen();
    void* p = __libc_memalign(alignment, size);
    if (!p) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}
}
#endif
