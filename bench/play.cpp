// The gift game of a page scene while it is played: a present in flight along its path, the
// sack's trigger volume, the character's state machine. Goal: at most 100 us of update work per
// frame (no drawing), and no allocation in a frame after the first present, except in the frames
// in which a present is caught or missed and the next one is made.
#include "app/RegisterTypes.hpp"
#include "app/core/EventDispatcher.hpp"
#include "app/core/MainContextView.hpp"
#include "app/page_behaviours/SantaGame.hpp"
#include "device/RegisterTypes.hpp"
#include "engine/RegisterTypes.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"
#include "tests/support/CountingAllocator.hpp"

#include <benchmark/benchmark.h>

namespace {

constexpr float Dt = 1.0f / 60.0f;

void GiftGameFrame(benchmark::State& state) {
    engine::RegisterTypes();
    device::RegisterTypes();
    app::RegisterTypes();
    // NOTE: the bus alone, not the whole application: only the page's own work is timed. It
    // outlives the world, whose components stop listening as they go.
    app::EventDispatcher bus;
    struct Installed {
        explicit Installed(app::EventDispatcher& d) {
            app::MainContextView::strangeDispatcher = &d;
        }
        ~Installed() { app::MainContextView::strangeDispatcher = nullptr; }
    } installed(bus);
    engine::World world;
    auto page = world.GetService<engine::Assets>().LoadTemplate("Prefabs/ARContent/Play/GiftGame");
    if (!page.Ok()) {
        state.SkipWithError(page.ErrorText().c_str());
        return;
    }
    engine::Instantiate(world, **page, nullptr);
    world.Step(Dt);
    auto* game = world.FindComponent<app::SantaGame>();
    game->_maxCollectCount = 1 << 30; // a game that goes on
    app::MainContextView::DispatchStrangeEvent("E_IntroEnd");
    game->startButton->onClick.Emit();
    // Warm up: a few presents caught and missed, so every pool and list has its size.
    for (int i = 0; i < 60 * 20; ++i) {
        world.Step(Dt);
    }
    long steadyAllocations = 0, steadyFrames = 0, changeAllocations = 0, changes = 0;
    const int caughtBefore = game->_collectCount;
    for (auto _ : state) {
        engine::SceneObject* before = game->GiftInFlight();
        pbtest::ThreadAllocations count;
        world.Step(Dt);
        const long made = count.Count();
        if (game->GiftInFlight() == before) {
            steadyAllocations += made;
            ++steadyFrames;
        } else {
            changeAllocations += made;
            ++changes;
        }
    }
    auto ratio = [](long a, long b) {
        return b ? static_cast<double>(a) / static_cast<double>(b) : 0.0;
    };
    state.counters["allocations_per_frame"] = ratio(steadyAllocations, steadyFrames);
    state.counters["allocations_per_next_present"] = ratio(changeAllocations, changes);
    state.counters["presents"] = static_cast<double>(changes);
    state.counters["caught"] = game->_collectCount - caughtBefore;
}
BENCHMARK(GiftGameFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
