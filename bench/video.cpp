// Film decoding: one picture of the shipped intro film (540 x 960, H.264) decoded and converted
// to RGB24 per iteration, on one thread as the player decodes it. At 30 pictures a second the
// decoding thread's share of a core is 30 x the time reported. Goal: at most 30 %, 10 ms.
#include "engine/video/Film.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

const std::filesystem::path Film = PB_SOURCE_DIR "/assets/StreamingAssets/intro.mp4";

void DecodeIntroPictures(benchmark::State& state) {
    engine::Texture picture(540, 960, engine::PixelFormat::RGB24);
    auto film = engine::OpenFilm(Film);
    if (!film) {
        state.SkipWithError(film.ErrorText().c_str());
        return;
    }
    double time = 0;
    long pictures = 0;
    for (auto _ : state) {
        auto next = film.Value()->NextPicture(picture, time);
        if (!next || !next.Value()) {
            state.PauseTiming();
            film = engine::OpenFilm(Film); // round again
            state.ResumeTiming();
            continue;
        }
        benchmark::DoNotOptimize(picture.pixels.data());
        ++pictures;
    }
    state.counters["pictures"] = static_cast<double>(pictures);
}
BENCHMARK(DecodeIntroPictures)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void ReadIntroSound(benchmark::State& state) {
    auto film = engine::OpenFilm(Film);
    if (!film) {
        state.SkipWithError(film.ErrorText().c_str());
        return;
    }
    for (auto _ : state) {
        auto sound = film.Value()->ReadSound(48000);
        benchmark::DoNotOptimize(sound);
    }
}
BENCHMARK(ReadIntroSound)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
