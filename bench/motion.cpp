// Motion costs. Goals: 1,000 running tweens advanced for one frame in at most 50 us; the gesture
// recogniser's frame with two fingers down in at most 1 us, allocating nothing.
#include "app/core/EventDispatcher.hpp"
#include "app/core/GestureRecognizer.hpp"
#include "device/info/Info.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/tween/Tweens.hpp"
#include "tests/support/CountingAllocator.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Positions, scales, rotations and shakes, a quarter each, all with eases; none finishes.
void AdvanceThousandTweens(benchmark::State& state) {
    engine::World world;
    auto& tweens = world.GetService<engine::Tweens>();
    constexpr engine::Ease eases[] = {engine::Ease::OutBack, engine::Ease::InOutSine,
                                      engine::Ease::OutBounce, engine::Ease::InElastic};
    for (int i = 0; i < 1000; ++i) {
        auto* rect = world.CreateObject("element")->AddComponent<engine::RectTransform>();
        constexpr float forever = 1e9f;
        engine::Tween* t = nullptr;
        switch (i % 4) {
        case 0:
            t = &tweens.AnchorPos(*rect, {100, 200}, forever);
            break;
        case 1:
            t = &tweens.Scale(*rect, 2, forever);
            break;
        case 2:
            t = &tweens.Rotate(*rect, {0, 0, 720}, forever, engine::RotateMode::FastBeyond360);
            break;
        default:
            t = &tweens.ShakeRotation(*rect, forever, {0, 0, 30}, 1, 90, false);
            break;
        }
        t->SetEase(eases[(i / 4) % 4]);
    }
    tweens.Advance(1.0f / 60.0f); // start them all
    for (auto _ : state) {
        tweens.Advance(1.0f / 60.0f);
    }
    state.counters["running"] = tweens.ActiveCount();
}
BENCHMARK(AdvanceThousandTweens)->Unit(benchmark::kMicrosecond);

// Two fingers resting on the screen: the zoom state and a hold every frame, with a listener on
// each event. The touches stay in the input service, so each iteration is one frame of the
// recogniser on the same two touch records.
void GestureFrameTwoFingers(benchmark::State& state) {
    engine::World world;
    auto& input = world.GetService<engine::Input>();
    app::EventDispatcher dispatcher;
    app::GestureRecognizer recognizer(world, dispatcher);
    struct Sink {
        void On(const app::EventRecord& r) { seen += r.data.HasValue() ? 1 : 0; }
        long seen = 0;
    } sink;
    for (app::EventGlobal e : {app::EventGlobal::E_Zoom, app::EventGlobal::E_InputHold,
                               app::EventGlobal::E_Swipe, app::EventGlobal::E_InputTap}) {
        dispatcher.AddListener(e, &sink, &Sink::On);
    }
    world.GetService<device::Info>().SetTouchScreenSeen();
    input.InjectTouch(0, engine::TouchPhase::Began, {100, 200});
    input.InjectTouch(1, engine::TouchPhase::Began, {300, 600});
    for (int i = 0; i < 4; ++i) {
        world.Step(1.0f / 60.0f);
        recognizer.UpdateMainContextInput();
    }
    long before = pbtest::Allocations();
    for (auto _ : state) {
        recognizer.UpdateMainContextInput();
    }
    state.counters["allocations_per_frame"] = static_cast<double>(pbtest::Allocations() - before) /
                                              static_cast<double>(state.iterations());
    state.counters["gesture_state"] = static_cast<double>(recognizer.state);
    benchmark::DoNotOptimize(sink.seen);
}
BENCHMARK(GestureFrameTwoFingers)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
