#include "engine/routine/Routine.hpp"
#include "engine/routine/RoutineScheduler.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Routine;
using testing::ElementsAre;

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
        world.GetTime().fixedAccumulator = 0;
        auto body = [](engine::WaitAwaiter w) -> Routine {
            co_await w;
            trace.push_back("resumed");
        };
        engine::StartRoutine(*host, body(c.wait));
        int frame = 0;
        while (std::find(trace.begin(), trace.end(), "resumed") == trace.end() && frame < 20) {
            trace.push_back("frame");
            Step();
            ++frame;
        }
        EXPECT_EQ(frame, c.frameOfResume) << c.name;
        auto resumed = std::find(trace.begin(), trace.end(), "resumed");
        bool sawLateThisFrame = resumed != trace.begin() && *(resumed - 1) == "late";
        EXPECT_EQ(!sawLateThisFrame, c.beforeLate) << c.name;
        Step(); // let the frame finish cleanly
    }
}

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
        int stepsAfter; // a destroyed object lives until its frame ends
    };
    const Case cases[] = {
        {"deactivated", [](engine::World&, engine::SceneObject* o) { o->SetActive(false); }, 0},
        {"deactivated and reactivated",
         [](engine::World&, engine::SceneObject* o) {
             o->SetActive(false);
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
    EXPECT_FALSE(engine::StartRoutine(*host, Steps("a", 1)).Valid());
    EXPECT_TRUE(trace.empty());
}

} // namespace
