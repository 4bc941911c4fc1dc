// picturebook: the companion application of the printed picture book.
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/World.hpp"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    CLI::App cli{"picturebook: point the camera at a page of the book and its scene appears on it"};
    bool headless = false;
    int frames = 600;
    float dt = 1.0f / 60.0f;
    cli.add_flag("--headless", headless, "run without a window");
    cli.add_option("--frames", frames, "frames to run headless")->check(CLI::PositiveNumber);
    cli.add_option("--dt", dt, "seconds per headless frame")->check(CLI::PositiveNumber);
    CLI11_PARSE(cli, argc, argv);

    engine::World world;
    world.RegisterScene(1, [](engine::World&) {});
    world.LoadScene(1);
    if (!headless) {
        engine::PlatformLog::Warn("no window yet: running headless");
    }
    world.StepFrames(frames, dt);
    engine::PlatformLog::Info("picturebook: ran " + std::to_string(frames) + " frames");
    return EXIT_SUCCESS;
}
