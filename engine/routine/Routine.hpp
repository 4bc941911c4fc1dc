#pragma once
// Timed routines: C++20 coroutines run by the world's RoutineScheduler.
//
//   Routine Blink(Light& l) { for (;;) { l.on = !l.on; co_await WaitForSeconds(0.5f); } }
//   RoutineHandle h = StartRoutine(*this, Blink(light));   // first step runs inside this call
//
// Waits: WaitForSeconds (scaled time), NextFrame, EndOfFrame, NextFixedUpdate, an
// AsyncOperation, another routine's handle, or a Routine (started, then waited for). A routine
// belongs to a component and stops when that component's object is deactivated or destroyed;
// disabling the component alone leaves its routines running.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace engine {

class Component;
class World;
class RoutineScheduler;

struct RoutineHandle {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;
    bool Valid() const { return slot != UINT32_MAX; }
    bool operator==(const RoutineHandle&) const = default;
};

// Something a routine can wait for: done when IsDone() answers true.
class AsyncOperation {
  public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
    virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
};

enum class WaitKind : uint8_t { None, Frame, EndOfFrame, FixedUpdate, Seconds, Async, Routine };

class Routine {
  public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t slot = UINT32_MAX;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from a pool kept for the process (RoutineFrames.cpp), so starting
        // routines frame after frame allocates nothing once the pool has grown to the peak.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }
    bool Empty() const { return !handle_; }

    // co_await Child(): starts the child for the same owner and waits until it ends.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

  private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// Common part of every wait: tells the scheduler what the suspended routine waits for.
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    const AsyncOperation* operation = nullptr;
    RoutineHandle target{};

    bool await_ready() const noexcept;
    bool await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

inline WaitAwaiter WaitForSeconds(double seconds) {
    return {WaitKind::Seconds, seconds};
}
inline WaitAwaiter NextFrame() {
    return {WaitKind::Frame};
}
inline WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame};
}
inline WaitAwaiter NextFixedUpdate() {
    return {WaitKind::FixedUpdate};
}
inline WaitAwaiter WaitFor(const AsyncOperation& op) {
    return {WaitKind::Async, 0, &op};
}
inline WaitAwaiter WaitFor(RoutineHandle other) {
    return {WaitKind::Routine, 0, nullptr, other};
}

struct Routine::ChildAwaiter {
    Routine child;
    RoutineHandle started{};
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

inline Routine::ChildAwaiter Routine::operator co_await() && {
    return {std::move(*this)};
}

// Starting runs the first step now; the handle is invalid when the routine is empty.
RoutineHandle StartRoutine(Component& owner, Routine routine);
// A routine owned by nobody: it runs until it ends or is stopped.
RoutineHandle StartRoutine(World& world, Routine routine);
void StopRoutine(World& world, RoutineHandle handle);
void StopRoutines(Component& owner);
bool IsRunning(World& world, RoutineHandle handle);

} // namespace engine
