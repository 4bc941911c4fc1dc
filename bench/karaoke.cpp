// A song page's lyrics panel. Goal: one frame of a karaoke text with three text elements, the
// song playing and the highlight moving, in at most 20 us, allocating nothing.
#include "app/page_behaviours/KaraokeText.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"
#include "tests/support/CountingAllocator.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void KaraokePanelFrame(benchmark::State& state) {
    engine::World world;
    const std::string lyric = "Hop, little frog, hop hop hop,\njump on the lily pad,\n"
                              "sing to the moon above the pond,\ncroak, croak, the night is "
                              "glad!\nSplash, little frog, splash splash splash,\nswim where "
                              "the silver fish,\nwave to the stars above the pond,\ncroak, "
                              "croak, and make a wish!";
    // One entry every tenth of a second: the highlight moves on most frames.
    std::string table = "{";
    for (int tenth = 0; tenth < 400; ++tenth) {
        table += (tenth ? ",\"" : "\"") + std::to_string(tenth / 10) + "." +
                 std::to_string(tenth % 10) + "\":" + std::to_string(tenth % 240);
    }
    table += "}";
    engine::SceneObject* o = world.CreateObjectUnderConstruction("Song");
    auto* source = o->AddComponent<engine::AudioSource>();
    source->clip =
        engine::AudioClip::FromSamples("song", 1, 48000, std::vector<float>(48000 * 40, 0.0f));
    source->loop = true;
    auto* karaoke = o->AddComponent<app::KaraokeText>();
    karaoke->_audio = source->clip;
    karaoke->fileTextKaraoke = std::make_shared<engine::TextAsset>();
    karaoke->fileTextKaraoke->text = table;
    karaoke->TextKaraokeArea = lyric;
    for (int i = 0; i < 3; ++i) {
        karaoke->karaokeText.emplace_back(
            world.CreateObject("Lines" + std::to_string(i), o)->AddComponent<engine::Text>());
    }
    world.EndConstruction(o);
    // Warm up over a whole pass of the table, so every buffer has its largest size.
    for (int i = 0; i < 60 * 41; ++i) {
        world.Step(1.0f / 60.0f);
    }
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        pbtest::ThreadAllocations count;
        world.Step(1.0f / 60.0f);
        allocations += count.Count();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["endChar"] = karaoke->endChar;
}
BENCHMARK(KaraokePanelFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
