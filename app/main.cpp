// picturebook: the companion application of the printed picture book.
#include "app/core/MainScene.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Config.hpp"
#include "engine/scene/World.hpp"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    CLI::App cli{"picturebook: point the camera at a page of the book and its scene appears on it"};
    bool headless = false;
    int frames = 600;
    float dt = 1.0f / 60.0f;
    cli.add_flag("--headless", headless, "run without a window");
    cli.add_option("--frames", frames, "frames to run headless")->check(CLI::PositiveNumber);
    cli.add_option("--dt", dt, "seconds per headless frame")->check(CLI::PositiveNumber);
    std::vector<std::string> settings;
    cli.add_option("--set", settings, "override a configuration value (key=value, repeatable)");
    CLI11_PARSE(cli, argc, argv);

    engine::World world;
    world.GetService<engine::Config>().ApplyOverrides(settings);
    world.RegisterScene(1, app::BuildMainScene);
    world.LoadScene(1);
    if (!headless) {
        engine::PlatformLog::Warn("no window yet: running headless");
    }
    const auto& app = world.GetService<engine::Application>();
    int ran = 0;
    for (; ran < frames && !app.QuitRequested(); ++ran) {
        world.Step(dt);
    }
    engine::PlatformLog::Info("picturebook: ran " + std::to_string(ran) + " frames");
    return EXIT_SUCCESS;
}
