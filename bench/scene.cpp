// One frame of a scene with 10,000 updating components and 1,000 running routines, and routines
// that end every frame while others wait for them.
#include "engine/routine/Routine.hpp"
#include "engine/routine/RoutineScheduler.hpp"
#include "engine/scene/World.hpp"

#include <benchmark/benchmark.h>

namespace {

class Empty : public engine::Component {
  public:
    void Update() override { benchmark::ClobberMemory(); }
};

// Reported as a plain number of nanoseconds per item per frame.
benchmark::Counter NanosecondsPerItem(int perFrame) {
    return benchmark::Counter(perFrame * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

engine::Routine Forever() {
    for (;;) {
        co_await engine::NextFrame();
    }
}

void BM_FrameUpdates(benchmark::State& state) {
    engine::World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count / 10; ++i) {
        engine::SceneObject* o = world.CreateObject("o");
        for (int k = 0; k < 10; ++k) {
            o->AddComponent<Empty>();
        }
    }
    world.Step(0.016f);
    for (auto _ : state) {
        world.Step(0.016f);
    }
    state.counters["ns_per_update"] = NanosecondsPerItem(count);
}
BENCHMARK(BM_FrameUpdates)->Arg(10000);

void BM_FrameRoutines(benchmark::State& state) {
    engine::World world;
    engine::SceneObject* o = world.CreateObject("o");
    auto* owner = o->AddComponent<engine::Component>();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::StartRoutine(*owner, Forever());
    }
    world.Step(0.016f);
    for (auto _ : state) {
        world.Step(0.016f);
    }
    state.counters["ns_per_step"] = NanosecondsPerItem(count);
}
BENCHMARK(BM_FrameRoutines)->Arg(1000);

engine::Routine OneFrame() {
    co_await engine::NextFrame();
}

engine::Routine WaitForChildren() {
    for (;;) {
        co_await OneFrame();
    }
}

// 100 routines end every frame, each waited for by another, among 1,000 that keep running.
void BM_FrameRoutineEnds(benchmark::State& state) {
    engine::World world;
    engine::SceneObject* o = world.CreateObject("o");
    auto* owner = o->AddComponent<engine::Component>();
    for (int i = 0; i < 1000; ++i) {
        engine::StartRoutine(*owner, Forever());
    }
    const int ends = static_cast<int>(state.range(0));
    for (int i = 0; i < ends; ++i) {
        engine::StartRoutine(*owner, WaitForChildren());
    }
    world.Step(0.016f);
    for (auto _ : state) {
        world.Step(0.016f);
    }
    state.counters["ns_per_end"] = NanosecondsPerItem(ends);
}
BENCHMARK(BM_FrameRoutineEnds)->Arg(100);

// The whole frame of the issue: both at once.
void BM_FrameMixed(benchmark::State& state) {
    engine::World world;
    engine::SceneObject* root = world.CreateObject("root");
    auto* owner = root->AddComponent<engine::Component>();
    for (int i = 0; i < 1000; ++i) {
        engine::SceneObject* o = world.CreateObject("o", root);
        for (int k = 0; k < 10; ++k) {
            o->AddComponent<Empty>();
        }
        engine::StartRoutine(*owner, Forever());
    }
    world.Step(0.016f);
    for (auto _ : state) {
        world.Step(0.016f);
    }
}
BENCHMARK(BM_FrameMixed)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
