// Text lookups of the localization layer and the context's ILocalization (cached texts: no
// allocation), and a switch of language with ten screens open.
#include "engine/localization/Localization.hpp"
#include "app/RegisterTypes.hpp"
#include "app/localization/LocalizationManager.hpp"
#include "app/localization/LocalizeUIText.hpp"
#include "device/RegisterTypes.hpp"
#include "engine/RegisterTypes.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/platform/UserFolders.hpp"
#include "engine/scene/World.hpp"
#include "tests/support/CountingAllocator.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Reports the allocations made since `before`, per iteration of the timed loop, as "allocs/op".
void ReportAllocations(benchmark::State& state, long before) {
    // Divides by the iterations actually run, so it must come after the timed loop. Three
    // allocations over 1000 iterations read as 0.003: a one-off cost shrinks towards zero as the
    // run grows, while one in each lookup stays at 1.
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(pbtest::Allocations() - before) /
                           static_cast<double>(state.iterations()));
}

struct Fixture {
    Fixture() {
        engine::RegisterTypes();
        device::RegisterTypes();
        app::RegisterTypes();
        world.SetService(engine::UserFolders::Temporary());
    }
    engine::World world;
    // Must stay declared after the world, since members are initialised in declaration order. The
    // service is also fetched before the constructor body runs, so before the types are registered
    // and the temporary folders are set.
    engine::Localization& layer = world.GetService<engine::Localization>();
};

// A few keys of the shipped table, looked up in turn.
const std::vector<std::string> keys = {"button.ok",      "families.text",   "menu.how.title",
                                       "hud.photoSaved", "credits.content", "language.title"};

void BM_LayerText(benchmark::State& state) {
    Fixture f;
    (void)f.layer.SetLanguage("PL");
    const bool upper = state.range(0) != 0;
    for (const std::string& key : keys) {
        benchmark::DoNotOptimize(f.layer.Text(key, upper)); // capitals made once, here
    }
    size_t i = 0;
    // Read after the warm-up loop, so what the first lookups allocate is not counted.
    const long before = pbtest::Allocations();
    for (auto _ : state) {
        // The index wraps over the six keys: the seventh lookup, with i at 6, takes the first key
        // again. Handing over the pointer keeps the compiler from dropping the call.
        benchmark::DoNotOptimize(f.layer.Text(keys[i++ % keys.size()], upper).data());
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_LayerText)->Arg(0)->Arg(1)->ArgName("upper");

void BM_GetText(benchmark::State& state) {
    Fixture f;
    (void)f.layer.SetLanguage("CS");
    // Declared after the fixture, so it is destroyed before the world it was given.
    app::LocalizationManager manager(f.world);
    app::ILocalization& texts = manager;
    size_t i = 0;
    // No lookups are made here beforehand, unlike in BM_LayerText, so whatever a first lookup
    // allocates is counted and spread over the iterations.
    const long before = pbtest::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(texts.GetText(keys[i++ % keys.size()], false).data());
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_GetText);

// Ten screens open, each localized text among them shown again in the other language.
void BM_SwitchWithTenScreens(benchmark::State& state) {
    Fixture f;
    const char* screens[] = {"UICanvasHUD",           "UICanvasInstructions", "UICanvasStartMenu",
                             "UICanvasSettings",      "UICanvasCredits",      "UICanvasEmail",
                             "UIDesignedForFamilies", "UICanvasRatePopUp",    "UICanvasSharePopUp",
                             "UILanguagePopUp"};
    for (const char* name : screens) {
        auto loaded =
            f.world.GetService<engine::Assets>().LoadTemplate(std::string("Prefabs/UI/") + name);
        if (!loaded) {
            // Ends the run with an error instead of timing a switch with fewer than ten screens.
            state.SkipWithError(loaded.ErrorText().c_str());
            return;
        }
        engine::Instantiate(f.world, *loaded.Value());
    }
    f.world.Step(0.016f);
    bool polish = false;
    for (auto _ : state) {
        // Flipped before use: the first iteration asks for PL, the second for CS, so no iteration
        // asks for the language the one before it set.
        polish = !polish;
        benchmark::DoNotOptimize(f.layer.SetLanguage(polish ? "PL" : "CS"));
    }
    state.counters["texts"] =
        static_cast<double>(f.world.FindComponents<app::LocalizeUIText>(true).size());
}
BENCHMARK(BM_SwitchWithTenScreens)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
