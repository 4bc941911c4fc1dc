#pragma once
// Counts the heap allocations of a program: linking pb_counting_allocator replaces the C
// allocator (malloc and its kin, so operator new, OpenCV and C libraries are all seen), or, under
// AddressSanitizer, hooks into the sanitizer's own. A test or benchmark shows with it that a loop
// allocates nothing.
//
//   pbtest::ThreadAllocations count;   // this thread's allocations from now on
//   RunFrames();
//   EXPECT_EQ(count.Count(), 0) << count.Where();
//
// With PB_ALLOC_TRACE=N in the environment, the first N allocations a count sees (default 1)
// have their call stacks recorded; Where() names them.
#include <string>

namespace pbtest {

// Allocations made by every thread since the program started.
long Allocations();

// Counts the allocations made by the thread that made it, while it lives. One at a time per
// thread; call stacks are kept by one at a time in the program.
class ThreadAllocations {
  public:
    ThreadAllocations();
    ~ThreadAllocations();
    ThreadAllocations(const ThreadAllocations&) = delete;
    ThreadAllocations& operator=(const ThreadAllocations&) = delete;

    long Count() const;
    // The recorded call stacks of the first allocations counted, one frame a line.
    std::string Where() const;

  private:
    bool ownsTraces_ = false;
};

} // namespace pbtest
