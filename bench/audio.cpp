// Mixing cost: 32 looping stereo 48 kHz sources at assorted pitches, one second of output per
// iteration, so the reported time is the cost of one second of audio. Goal: at most 5 ms.
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/scene/World.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Builds interleaved stereo, left sample first. The right channel is a cosine 1% higher in pitch,
// so the two channels differ.
std::shared_ptr<engine::AudioClip> StereoClip(int frames, float hz) {
    std::vector<float> s(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / 48000.0f;
        // The low amplitude leaves headroom: 32 sources at 0.05 and volume 0.5 add up to at most
        // 0.8 before panning.
        s[2 * i] = 0.05f * std::sin(6.2831853f * hz * t);
        s[2 * i + 1] = 0.05f * std::cos(6.2831853f * hz * 1.01f * t);
    }
    return engine::AudioClip::FromSamples("tone", 2, 48000, std::move(s));
}

void MixThirtyTwoSources(benchmark::State& state) {
    engine::World world;
    auto& mixer = world.GetService<engine::AudioMixer>();
    world.CreateObject("ear")->AddComponent<engine::AudioListener>();
    for (int i = 0; i < 32; ++i) {
        auto* s = world.CreateObject("source")->AddComponent<engine::AudioSource>();
        // Lengths run from 48000 to 78907 frames, so the loops wrap at different moments instead
        // of all in one block.
        s->clip = StereoClip(48000 + 997 * i, 220.0f + 20.0f * i);
        s->loop = true;
        // Spreads the pitch from 0.75 to 1.25. The middle falls between sources 15 and 16, so none
        // plays at exactly 1.
        s->pitch = 0.75f + 0.5f * static_cast<float>(i) / 31.0f;
        s->volume = 0.5f;
        // Cycles through five positions from -0.6 to 0.6.
        s->panStereo = static_cast<float>(i % 5 - 2) * 0.3f;
        s->Play();
    }
    std::vector<float> block(static_cast<size_t>(engine::AudioMixer::BlockFrames) * 2);
    constexpr int SecondFrames = engine::AudioMixer::Rate;
    for (auto _ : state) {
        // Counts in whole blocks, so if the rate is not a multiple of BlockFrames the last block
        // runs a little past the second.
        for (int done = 0; done < SecondFrames; done += engine::AudioMixer::BlockFrames) {
            mixer.Mix(block);
            benchmark::DoNotOptimize(block.data());
        }
    }
}
BENCHMARK(MixThirtyTwoSources)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
