/*
 * Gives one check macro in two forms, chosen by PB_ASSERTS: the first prints the place, the
 * condition and the reason to stderr and aborts, the second tests nothing at run time.
 */
#pragma once
// Invariants that only a bug can break. On in debug and sanitizer builds.
#include <cstdio>
#include <cstdlib>

#if defined(PB_ASSERTS)
#define PB_ASSERT(cond, why)                                                                       \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, #cond,  \
                         why);                                                                     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
#else
// sizeof does not evaluate its operand, so a side effect in cond happens only when PB_ASSERTS is
// defined. The condition must still compile here, which keeps it from going stale.
#define PB_ASSERT(cond, why)                                                                       \
    do {                                                                                           \
        (void)sizeof(cond);                                                                        \
    } while (false)
#endif
