/*
 * Pins down when routines run, wait, wake and stop. Coroutines and a host component append words
 * to one shared trace, and the tests compare its order after stepping the world by whole frames.
 * The host writes "late" in its late update, which shows on which side of that phase a routine
 * resumed. A routine's first step runs inside StartRoutine, so its first words are in the trace
 * before any frame. The last test leaves the trace aside and counts heap allocations instead.
 */
#include "engine/routine/Routine.hpp"
#include "engine/routine/RoutineScheduler.hpp"
#include "tests/support/CountingAllocator.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Routine;
using testing::ElementsAre;

// Global so that the host and the coroutines, including lambdas that capture nothing, can write to
// it. It outlives each test, so the fixture clears it first.
std::vector<std::string> trace;

class Host : public engine::Component {
  public:
    void LateUpdate() override { trace.push_back("late"); }
};

class RoutineTest : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        trace.clear();
        hostObject = world.CreateObject("host");
        host = hostObject->AddComponent<Host>();
    }
    engine::SceneObject* hostObject = nullptr;
    Host* host = nullptr;
};

// The name is taken by value because the coroutine goes on using it after its caller has returned;
// a reference to a temporary would dangle after the first suspension. Steps("a", 2) writes a0 at
// once, a1 one frame later and a.end one frame after that.
Routine Steps(std::string name, int count) {
    for (int i = 0; i < count; ++i) {
        trace.push_back(name + std::to_string(i));
        co_await engine::NextFrame();
    }
    trace.push_back(name + ".end");
}

TEST_F(RoutineTest, FirstStepRunsInsideStart) {
    engine::StartRoutine(*host, Steps("a", 2));
    EXPECT_THAT(trace, ElementsAre("a0"));
    Step();
    EXPECT_THAT(trace, ElementsAre("a0", "a1", "late"));
}

TEST_F(RoutineTest, WaitsResumeAtTheirPoint) {
    struct Case {
        const char* name;
        engine::WaitAwaiter wait;
        float dt;
        int frameOfResume; // 1-based frame in which the step after the wait runs
        bool beforeLate;   // resumed before the frame's late updates
    };
    const Case cases[] = {
        {"next frame", engine::NextFrame(), 0.016f, 1, true},
        {"0.05 s at 60 fps", engine::WaitForSeconds(0.05), 1.0f / 60, 3, true},
        {"0.05 s at 50 fps", engine::WaitForSeconds(0.05), 0.02f, 3, true},
        {"0.05 s at 10 fps", engine::WaitForSeconds(0.05), 0.1f, 1, true},
        {"end of frame", engine::EndOfFrame(), 0.016f, 1, false},
        {"fixed update, long frame", engine::NextFixedUpdate(), 0.02f, 1, true},
        {"fixed update, short frames", engine::NextFixedUpdate(), 0.008f, 3, true},
    };
    for (const Case& c : cases) {
        trace.clear();
        headless.dt = c.dt;
        // Time left over from the case before would bring the fixed step forward: with 0.016
        // carried in, the first frame of 0.008 would already pass 0.02.
        world.GetTime().fixedAccumulator = 0;
        auto body = [](engine::WaitAwaiter w) -> Routine {
            co_await w;
            trace.push_back("resumed");
        };
        engine::StartRoutine(*host, body(c.wait));
        int frame = 0;
        // The limit of 20 frames turns a wait that never ends into a failed expectation instead of
        // a hang.
        while (std::find(trace.begin(), trace.end(), "resumed") == trace.end() && frame < 20) {
            // Separates the frames. Without it the "late" of the previous frame would stand right
            // before "resumed" and look like a late update of the same frame.
            trace.push_back("frame");
            Step();
            ++frame;
        }
        EXPECT_EQ(frame, c.frameOfResume) << c.name;
        auto resumed = std::find(trace.begin(), trace.end(), "resumed");
        // Looks at the word just before "resumed". The end of frame case leaves "frame", "late",
        // "resumed", so it counts as after the late updates. The check against begin() keeps the
        // iterator from stepping before the start.
        bool sawLateThisFrame = resumed != trace.begin() && *(resumed - 1) == "late";
        EXPECT_EQ(!sawLateThisFrame, c.beforeLate) << c.name;
        Step(); // let the frame finish cleanly
    }
}

// Passing control on costs no extra frame. In the second frame "in.end" wakes the outer routine,
// which starts its child and runs the child's first step, all before "late". In the third the
// child ends and the outer routine finishes in the same way.
TEST_F(RoutineTest, WaitingOnAnotherRoutineAndOnAChild) {
    engine::RoutineHandle inner = engine::StartRoutine(*host, Steps("in", 2));
    auto outer = [](engine::RoutineHandle h) -> Routine {
        co_await engine::WaitFor(h);
        trace.push_back("outer after inner");
        co_await Steps("child", 1);
        trace.push_back("outer after child");
    };
    engine::StartRoutine(*host, outer(inner));
    Step(3);
    EXPECT_THAT(trace, ElementsAre("in0", "in1", "late", "in.end", "outer after inner", "child0",
                                   "late", "child.end", "outer after child", "late"));
}

// Three routines wait for one; what happens to the waiters while it ends is the case.
TEST_F(RoutineTest, AnEndingRoutineWakesItsWaitersInOrder) {
    struct Case {
        // A plain function pointer, so the actions capture nothing and get what they need as
        // arguments; null means the waiter does nothing more.
        const char* name;
        // Run by waiter `i` when it wakes: may stop another waiter or start a routine.
        void (*onWake)(engine::World&, int i, engine::RoutineHandle* waiters);
        bool stopSecondBefore; // the second waiter is stopped before the wait ends
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"all wake, in the order they began waiting", nullptr, false, {"w0", "w1", "w2"}},
        {"a stopped waiter is not woken", nullptr, true, {"w0", "w2"}},
        {"a woken waiter stops a later one",
         [](engine::World& w, int i, engine::RoutineHandle* waiters) {
             if (i == 0) {
                 engine::StopRoutine(w, waiters[1]);
             }
         },
         false,
         {"w0", "w2"}},
        {"a woken waiter starts a routine that takes a free slot",
         [](engine::World& w, int i, engine::RoutineHandle*) {
             if (i == 0) {
                 engine::StartRoutine(w, Steps("new", 1));
             }
         },
         false,
         {"w0", "new0", "w1", "w2"}},
    };
    for (const Case& c : cases) {
        trace.clear();
        engine::RoutineHandle target = engine::StartRoutine(*host, Steps("t", 1));
        engine::RoutineHandle waiters[3];
        // The coroutine keeps the reference to the case and the pointer to the handles across its
        // wait. Both outlive it, as the waiters have ended before the loop moves on.
        auto waiter = [](engine::World& w, const Case& c, int i, engine::RoutineHandle target,
                         engine::RoutineHandle* all) -> Routine {
            co_await engine::WaitFor(target);
            trace.push_back("w" + std::to_string(i));
            if (c.onWake) {
                c.onWake(w, i, all);
            }
        };
        // Each waiter only gets as far as its wait inside StartRoutine, so the whole array is
        // filled before a woken waiter looks up waiters[1].
        for (int i = 0; i < 3; ++i) {
            waiters[i] = engine::StartRoutine(*host, waiter(world, c, i, target, waiters));
        }
        if (c.stopSecondBefore) {
            engine::StopRoutine(world, waiters[1]);
        }
        trace.clear();
        Step();
        // Leaves only the words of the waiters and of a routine they start. In the last case
        // "new0" comes before "w1" because the first step of a new routine runs inside
        // StartRoutine, in the middle of the waking.
        std::erase_if(trace, [](const std::string& t) { return t == "late" || t == "t.end"; });
        EXPECT_EQ(trace, c.expected) << c.name;
        for (engine::RoutineHandle h : waiters) {
            EXPECT_FALSE(engine::IsRunning(world, h)) << c.name;
        }
        // Gives a routine started by a waiter the frames it needs to end before the next case.
        Step(2);
    }
}

// The target belongs to another object, which stays active, so it still ends in the first frame.
// The waiter has been stopped by then, and the end of its target must not revive it.
TEST_F(RoutineTest, AWaiterWhoseObjectWentInactiveIsNotWoken) {
    engine::SceneObject* other = world.CreateObject("other");
    auto* owner = other->AddComponent<Host>();
    engine::RoutineHandle target = engine::StartRoutine(*host, Steps("t", 1));
    auto waiter = [](engine::RoutineHandle target) -> Routine {
        co_await engine::WaitFor(target);
        trace.push_back("woken");
    };
    engine::RoutineHandle h = engine::StartRoutine(*owner, waiter(target));
    other->SetActive(false);
    Step(2);
    EXPECT_FALSE(engine::IsRunning(world, h));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "woken"), 0);
}

// Both words appear with no frame stepped: a child that finishes without suspending hands control
// straight back to its parent.
TEST_F(RoutineTest, ChildThatEndsAtOnceDoesNotSuspend) {
    auto instant = []() -> Routine {
        trace.push_back("instant");
        co_return;
    };
    auto outer = [&]() -> Routine {
        co_await instant();
        trace.push_back("after");
    };
    engine::StartRoutine(*host, outer());
    EXPECT_THAT(trace, ElementsAre("instant", "after"));
}

TEST_F(RoutineTest, StopsWithItsObject) {
    struct Case {
        const char* name;
        void (*act)(engine::World&, engine::SceneObject*);
        // How often "r1" is expected. Destroy only marks the object, so its routine gets one more
        // step in that frame; the other actions stop it before the first.
        int stepsAfter; // a destroyed object lives until its frame ends
    };
    const Case cases[] = {
        {"deactivated", [](engine::World&, engine::SceneObject* o) { o->SetActive(false); }, 0},
        {"deactivated and reactivated",
         [](engine::World&, engine::SceneObject* o) {
             o->SetActive(false);
             // Becoming active again does not bring back routines that were stopped.
             o->SetActive(true);
         },
         0},
        {"parent deactivated",
         [](engine::World&, engine::SceneObject* o) { o->Parent()->SetActive(false); }, 0},
        {"destroyed", [](engine::World& w, engine::SceneObject* o) { w.Destroy(o); }, 1},
        {"destroyed at once",
         [](engine::World& w, engine::SceneObject* o) { w.DestroyImmediate(o); }, 0},
    };
    for (const Case& c : cases) {
        engine::SceneObject* parent = world.CreateObject("parent");
        engine::SceneObject* o = world.CreateObject("o", parent);
        auto* owner = o->AddComponent<Host>();
        trace.clear();
        // Five steps are more than the two frames below can use up, so a routine that is no longer
        // running was stopped and did not simply end.
        engine::RoutineHandle h = engine::StartRoutine(*owner, Steps("r", 5));
        c.act(world, o);
        Step(2);
        EXPECT_FALSE(engine::IsRunning(world, h)) << c.name;
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "r1"), c.stepsAfter) << c.name;
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "r2"), 0) << c.name;
        world.Destroy(parent);
        Step();
    }
}

// Disabling a component differs from deactivating its object: the late update stops, so "late" is
// missing from the trace, but the routine goes on.
TEST_F(RoutineTest, DisabledComponentKeepsItsRoutines) {
    engine::RoutineHandle h = engine::StartRoutine(*host, Steps("r", 3));
    host->SetEnabled(false);
    Step();
    EXPECT_TRUE(engine::IsRunning(world, h));
    EXPECT_THAT(trace, ElementsAre("r0", "r1"));
}

TEST_F(RoutineTest, StopByHandleAndFromInside) {
    engine::RoutineHandle h = engine::StartRoutine(*host, Steps("a", 5));
    engine::StopRoutine(world, h);
    EXPECT_FALSE(engine::IsRunning(world, h));
    engine::StopRoutine(world, h); // a stale handle is ignored

    // Still holds its default value while the first step runs, because StartRoutine returns the
    // real handle only after that step has suspended.
    engine::RoutineHandle self{};
    auto selfStopping = [&]() -> Routine {
        trace.push_back("before");
        engine::StopRoutine(world, self);
        co_await engine::NextFrame();
        trace.push_back("never");
    };
    trace.clear();
    self = engine::StartRoutine(*host, selfStopping());
    // The first step ran before `self` was assigned; stop it now from the next step's view.
    engine::StopRoutine(world, self);
    Step(2);
    EXPECT_THAT(trace, ElementsAre("before", "late", "late"));
}

TEST_F(RoutineTest, WaitsForAnAsyncOperation) {
    // Setting the flag notifies nobody; the waiting routine goes on in the next frame stepped,
    // ahead of the late updates. The operation is captured by reference and so has to outlive the
    // routine.
    struct Flag : engine::AsyncOperation {
        bool done = false;
        bool IsDone() const override { return done; }
    } op;
    auto body = [&]() -> Routine {
        co_await engine::WaitFor(op);
        trace.push_back("loaded");
    };
    engine::StartRoutine(*host, body());
    Step(2);
    EXPECT_THAT(trace, ElementsAre("late", "late"));
    op.done = true;
    Step();
    EXPECT_THAT(trace, ElementsAre("late", "late", "loaded", "late"));
}

TEST_F(RoutineTest, InactiveOwnerCannotStart) {
    hostObject->SetActive(false);
    // The refusal comes before the first step: the handle is invalid and "a0" is never written.
    EXPECT_FALSE(engine::StartRoutine(*host, Steps("a", 1)).Valid());
    EXPECT_TRUE(trace.empty());
}

Routine Pause(int* count) {
    ++*count;
    co_await engine::WaitForSeconds(0.05);
    ++*count;
}

// Each start needs two coroutine frames, one here and one for the child. Together they add 3 to
// the count: two from Pause and one after it.
Routine PauseThenCount(int* count) {
    co_await Pause(count);
    ++*count;
}

// A show that starts routines frame after frame (each waiting on a child of its own) runs on
// the frames of the routines that ended before: once warmed up, no frame asks the heap.
TEST(RoutineFrames, StartingRoutinesEveryFrameAllocatesNothingOnceWarm) {
    pbtest::HeadlessWorld headless;
    auto* owner = headless.world.CreateObject("owner")->AddComponent<engine::Component>();
    // A plain counter, because appending to the trace could itself allocate and spoil the
    // measurement.
    int count = 0;
    auto frame = [&] {
        engine::StartRoutine(*owner, PauseThenCount(&count));
        headless.Step();
    };
    // Long enough for the first routines to end, so that as many finish per frame as are started.
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    const int before = count;
    // Created after the warm-up, so the allocations made there are not counted.
    pbtest::ThreadAllocations allocations;
    for (int i = 0; i < 300; ++i) {
        frame();
    }
    EXPECT_EQ(allocations.Count(), 0) << allocations.Where();
    // Routines begun in the warm-up finish inside the measured frames, and as many are still
    // waiting at the end. The two balance out, which leaves 3 counts for each of the 300 frames.
    EXPECT_EQ(count - before, 300 * 3);
}

} // namespace
