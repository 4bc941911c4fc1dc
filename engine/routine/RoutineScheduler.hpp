#pragma once
// Runs every timed routine of a world, in the frame phases the waits belong to. Owned by the
// world as a service; slots are reused, so resuming a step allocates nothing.
#include "engine/routine/Routine.hpp"
#include "engine/scene/World.hpp"

#include <vector>

namespace engine {

class RoutineScheduler : public Service, public System {
  public:
    explicit RoutineScheduler(World& world);
    ~RoutineScheduler() override;

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopOwnedBy(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const { return running_; }

    void RunPhase(FramePhase phase) override;

    // Called by awaiters from inside a step.
    void Suspend(uint32_t slot, const WaitAwaiter& wait);
    RoutineHandle StartChild(uint32_t parentSlot, Routine child);
    bool IsDoneOrGone(RoutineHandle handle) const { return !IsRunning(handle); }

  private:
    static constexpr uint32_t NoSlot = UINT32_MAX;
    struct Slot {
        Routine::Handle handle;
        Ref<Component> owner;
        bool owned = false;
        uint32_t ownerEpoch = 0;
        uint32_t generation = 0;
        WaitKind wait = WaitKind::None;
        bool running = false;       // a step is executing
        bool stopRequested = false; // stopped from inside its own step
        long readyFrame = 0;
        long readyFixedStep = 0;
        double until = 0;
        const AsyncOperation* operation = nullptr;
        RoutineHandle target{};
    };
    // Routines waiting for a slot's routine to end, in the order they began to wait; it wakes
    // them when it ends. A waiter is linked into one such list through next/previous.
    // NOTE: kept beside the slots, not in them, so the per-phase walk over slots stays small.
    struct WaitLinks {
        uint32_t firstWaiter = NoSlot, lastWaiter = NoSlot;
        uint32_t nextWaiter = NoSlot, previousWaiter = NoSlot;
        uint32_t waitingOn = NoSlot; // the slot whose list holds this one
    };

    void Resume(uint32_t index);
    void Finish(uint32_t index);
    bool OwnerGone(const Slot& s) const;
    void LinkWaiter(uint32_t waiter, uint32_t target);
    void UnlinkWaiter(uint32_t waiter);

    World& world_;
    std::vector<Slot> slots_;
    std::vector<WaitLinks> links_; // one per slot
    std::vector<uint32_t> free_;
    size_t running_ = 0;
    long fixedSteps_ = 0;
    FramePhase phase_ = FramePhase::Count; // Count: between frames
};

} // namespace engine
