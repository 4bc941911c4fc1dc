/*
 * Keeps each routine's coroutine frame in a slot and resumes it when its wait is over. Start()
 * fills a slot and runs the first step through Resume(); inside a step the awaiters call Suspend()
 * or StartChild() to record what the slot waits for, and RunPhase() tests those records in each
 * frame phase. Resume() hands an ended or stopped routine to Finish(), which frees the slot and
 * wakes the routines waiting for it, so steps can nest. A nested start can grow slots_, so a Slot
 * reference must not be used after a call that resumes a routine.
 */
#include "engine/routine/RoutineScheduler.hpp"

#include "engine/base/Assert.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/SceneObject.hpp"

#include <exception>

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown so the handlers can tell its type. Once it is swallowed here, the coroutine
        // goes on to its final suspend point, where Resume() sees done() and finishes the slot.
        throw;
    } catch (const std::exception& e) {
        PlatformLog::Error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        PlatformLog::Error("routine stopped by an exception");
    }
}

RoutineScheduler::RoutineScheduler(World& world) : world_(world) {
    world_.AddSystem(this);
}

// Frames are destroyed directly, not through Finish(), so no waiting routine is resumed during
// teardown.
RoutineScheduler::~RoutineScheduler() {
    world_.RemoveSystem(this);
    for (Slot& s : slots_) {
        if (s.handle) {
            s.handle.destroy();
        }
    }
}

bool RoutineScheduler::OwnerGone(const Slot& s) const {
    if (!s.owned) {
        return false;
    }
    const Component* c = s.owner.Get();
    // The epoch catches an object switched off and on again between two checks: it is active now,
    // but a routine started at epoch 3 no longer matches epoch 4.
    return !c || c->ActiveEpoch() != s.ownerEpoch || !c->Object().ActiveInHierarchy();
}

// A refused routine never runs a step: its frame is destroyed with the parameter when this
// returns.
RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (routine.Empty()) {
        return {};
    }
    if (owner && (owner->Destroyed() || !owner->Object().ActiveInHierarchy())) {
        return {}; // a component of an inactive object cannot run routines
    }
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.handle = routine.Release();
    s.handle.promise().scheduler = this;
    s.handle.promise().slot = index;
    s.owner = owner ? Ref<Component>(owner) : Ref<Component>{};
    s.owned = owner != nullptr;
    s.ownerEpoch = owner ? owner->ActiveEpoch() : 0;
    s.wait = WaitKind::None;
    s.stopRequested = false;
    ++running_;
    // Taken before the first step, which may already end the routine and raise the slot's
    // generation; the caller then holds a handle for which IsRunning() is false.
    RoutineHandle handle{index, s.generation};
    Resume(index);
    return handle;
}

void RoutineScheduler::Resume(uint32_t index) {
    {
        Slot& s = slots_[index];
        s.wait = WaitKind::None;
        // While this is set, Stop() and StopOwnedBy() only leave a request, because a coroutine
        // may be destroyed only while it is suspended.
        s.running = true;
        Routine::Handle h = s.handle;
        h.resume();
    }
    // The step may have started routines, so the slot vector may have moved.
    Slot& s = slots_[index];
    s.running = false;
    if (s.stopRequested || s.handle.done()) {
        Finish(index);
    }
}

void RoutineScheduler::Finish(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.handle) {
        return;
    }
    // The handle keeps the old generation: after slot 4 ends at generation 2, {4, 2} stays stale
    // even when the slot is reused as {4, 3}.
    RoutineHandle finished{index, s.generation};
    s.handle.destroy();
    s.handle = {};
    s.owner = {};
    s.owned = false;
    s.wait = WaitKind::None;
    s.generation++;
    free_.push_back(index);
    --running_;
    // Comes last, with the slot already free: a woken routine may start another one that takes
    // this slot or moves the vector.
    WakeWaitersOf(finished);
}

void RoutineScheduler::WakeWaitersOf(RoutineHandle finished) {
    // The size is read again on every turn and the slot fetched anew, since a woken step may add
    // slots.
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (s.handle && !s.running && s.wait == WaitKind::Routine && s.target == finished) {
            if (OwnerGone(s)) {
                Finish(i);
            } else {
                Resume(i);
            }
        }
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) {
        return;
    }
    Slot& s = slots_[handle.slot];
    if (s.running) {
        // The step runs on to its next suspension or its end; only then does Resume() finish it.
        s.stopRequested = true;
    } else {
        Finish(handle.slot);
    }
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (s.handle && s.owned && s.owner.Raw() == owner) {
            if (s.running) {
                s.stopRequested = true;
            } else {
                Finish(i);
            }
        }
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return handle.Valid() && handle.slot < slots_.size() &&
           slots_[handle.slot].generation == handle.generation && slots_[handle.slot].handle;
}

void RoutineScheduler::Suspend(uint32_t index, const WaitAwaiter& wait) {
    Slot& s = slots_[index];
    const Time& t = world_.GetTime();
    bool inFrame = world_.InFrame();
    s.wait = wait.kind;
    // A wait begun in frame 7 is ready in frame 8 at the earliest, so even WaitForSeconds(0) skips
    // to a later frame and a loop of NextFrame() cannot spin within one phase.
    s.readyFrame = t.frameCount + 1;
    s.readyFixedStep = fixedSteps_ + 1;
    switch (wait.kind) {
    case WaitKind::EndOfFrame:
        // Still this frame when suspended before its end-of-frame phase.
        if (inFrame && phase_ != FramePhase::EndOfFrame) {
            s.readyFrame = t.frameCount;
        }
        break;
    case WaitKind::Seconds:
        s.until = t.time + wait.seconds;
        break;
    case WaitKind::Async:
        s.operation = wait.operation;
        break;
    case WaitKind::Routine:
        s.target = wait.target;
        break;
    default:
        break;
    }
}

// The child shares its parent's owner, or has none if the parent has none. An owned parent whose
// owner is gone gets an invalid handle.
RoutineHandle RoutineScheduler::StartChild(uint32_t parentSlot, Routine child) {
    Slot& parent = slots_[parentSlot];
    Component* owner = parent.owned ? parent.owner.Get() : nullptr;
    if (parent.owned && !owner) {
        return {};
    }
    return Start(owner, std::move(child));
}

void RoutineScheduler::RunPhase(FramePhase phase) {
    phase_ = phase;
    const Time& t = world_.GetTime();
    // Counted before the walk: a routine resumed in step 5 that waits again is given step 6, so it
    // runs once per step.
    if (phase == FramePhase::FixedStep) {
        ++fixedSteps_;
    }
    // The count is fixed up front, so slots appended by steps of this walk are first visited in
    // the next phase.
    for (uint32_t i = 0, n = static_cast<uint32_t>(slots_.size()); i < n; ++i) {
        Slot& s = slots_[i];
        if (!s.handle || s.running || s.wait == WaitKind::None) {
            continue;
        }
        bool ready = false;
        switch (s.wait) {
        case WaitKind::Frame:
            ready = phase == FramePhase::AfterUpdate && t.frameCount >= s.readyFrame;
            break;
        case WaitKind::Seconds:
            // The small tolerance keeps rounding in the summed time from costing an extra frame. A
            // wait of 0.5 begun at 10.0 is ready in the first later frame whose time reaches 10.5.
            ready = phase == FramePhase::AfterUpdate && t.frameCount >= s.readyFrame &&
                    t.time + 1e-9 >= s.until;
            break;
        case WaitKind::Async:
            // Never null here, as await_ready() lets a null operation pass without suspending. The
            // operation must outlive the wait, since only its address is kept.
            ready = phase == FramePhase::AfterUpdate && s.operation->IsDone();
            break;
        case WaitKind::EndOfFrame:
            ready = phase == FramePhase::EndOfFrame && t.frameCount >= s.readyFrame;
            break;
        case WaitKind::FixedUpdate:
            ready = phase == FramePhase::FixedStep && fixedSteps_ >= s.readyFixedStep;
            break;
        case WaitKind::Routine:
            // WakeWaitersOf() normally resumes these at once; this test picks up, in any phase, a
            // waiter it passed over.
            ready = !IsRunning(s.target);
            break;
        case WaitKind::None:
            break;
        }
        // Tested for every waiting routine, ready or not, so one whose wait would never end is
        // still released once its owner is gone.
        if (phase == FramePhase::AfterUpdate && OwnerGone(s)) {
            Finish(i);
            continue;
        }
        if (ready) {
            if (OwnerGone(s)) {
                Finish(i);
            } else {
                Resume(i);
            }
        }
    }
    phase_ = FramePhase::Count;
}

// --- awaiters ---

bool WaitAwaiter::await_ready() const noexcept {
    if (kind == WaitKind::Async) {
        return operation == nullptr || operation->IsDone();
    }
    return false;
}

bool WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    auto& p = h.promise();
    PB_ASSERT(p.scheduler, "a routine must be started with StartRoutine");
    if (kind == WaitKind::Routine && p.scheduler->IsDoneOrGone(target)) {
        // Returning false resumes the caller at once; nobody would wake it for a routine that has
        // already ended.
        return false;
    }
    p.scheduler->Suspend(p.slot, *this);
    return true;
}

bool Routine::ChildAwaiter::await_suspend(Routine::Handle h) noexcept {
    auto& p = h.promise();
    RoutineScheduler* scheduler = p.scheduler;
    uint32_t slot = p.slot;
    started = scheduler->StartChild(slot, std::move(child));
    // Also true when the child was empty or refused, since the handle is then invalid; the parent
    // simply goes on.
    if (!scheduler->IsRunning(started)) {
        return false; // the child ended in its first step
    }
    scheduler->Suspend(slot, WaitAwaiter{WaitKind::Routine, 0, nullptr, started});
    return true;
}

// --- free functions ---

RoutineHandle StartRoutine(Component& owner, Routine routine) {
    return owner.GetWorld().GetService<RoutineScheduler>().Start(&owner, std::move(routine));
}

RoutineHandle StartRoutine(World& world, Routine routine) {
    return world.GetService<RoutineScheduler>().Start(nullptr, std::move(routine));
}

void StopRoutine(World& world, RoutineHandle handle) {
    world.GetService<RoutineScheduler>().Stop(handle);
}

void StopRoutines(Component& owner) {
    owner.GetWorld().GetService<RoutineScheduler>().StopOwnedBy(&owner);
}

bool IsRunning(World& world, RoutineHandle handle) {
    return world.GetService<RoutineScheduler>().IsRunning(handle);
}

} // namespace engine
