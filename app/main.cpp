// picturebook: the companion application of the printed picture book.
#include "app/core/MainScene.hpp"
#include "app/intro/IntroScene.hpp"
#include "device/camera/CameraService.hpp"
#include "device/info/Info.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Config.hpp"
#include "engine/render/AppRunner.hpp"
#include "engine/scene/World.hpp"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    CLI::App cli{"picturebook: point the camera at a page of the book and its scene appears on it"};
    engine::RunOptions run;
    cli.add_flag("--headless", run.headless, "run without a window");
    cli.add_option("--frames", run.frames,
                   "frames to run (headless default 600; windowed: until closed)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--dt", run.dt, "seconds per headless frame")->check(CLI::PositiveNumber);
    cli.add_option("--script", run.script,
                   "input script (JSON) of timed touches, clicks, keys and text");
    cli.add_option("--frames-out", run.framesOut, "folder to write frames into as PNG files");
    cli.add_option("--every", run.every, "write every K-th frame")->check(CLI::PositiveNumber);
    std::string cameraSource = "synthetic";
    cli.add_option("--camera", cameraSource,
                   "camera: synthetic (films the bundled book), webcam, webcam:N, /dev/videoN, "
                   "a video file or a folder of pictures")
        ->capture_default_str();
    std::vector<std::string> settings;
    cli.add_option("--set", settings, "override a configuration value (key=value, repeatable)");
    bool skipIntro = false;
    cli.add_flag("--skip-intro", skipIntro, "start without the intro film (as --set intro.skip=1)");
    CLI11_PARSE(cli, argc, argv);

    engine::World world;
    if (skipIntro) {
        settings.push_back("intro.skip=1");
    }
    world.GetService<engine::Config>().ApplyOverrides(settings);
    auto& camera = world.GetService<device::CameraService>();
    camera.SetDefaultSource(cameraSource);
    // Keys move the synthetic camera's page in a window; a script's camera events do headless.
    camera.SetKeysEnabled(!run.headless);
    if (!run.script.empty()) {
        std::ifstream file(run.script);
        std::stringstream text;
        text << file.rdbuf();
        if (engine::Status loaded = camera.LoadScript(text.str()); file && !loaded) {
            engine::PlatformLog::Warn(loaded.ErrorText());
        }
    }
    // The first touch makes this a touch device for the application's input paths.
    world.GetService<engine::Input>().SetTouchSeenHandler(
        [&world] { world.GetService<device::Info>().SetTouchScreenSeen(); });
    world.RegisterScene(0, app::BuildIntroScene);
    world.RegisterScene(1, app::BuildMainScene);
    world.LoadScene(0);
    // Sound goes to the device only in windowed runs; headless runs keep the null output.
    run.onWindow = [&world](unsigned long) {
        if (engine::Status opened = world.GetService<engine::AudioMixer>().OpenDevice(); !opened) {
            engine::PlatformLog::Warn(opened.ErrorText() + ": no sound");
        }
    };
    return engine::RunLoop(world, run);
}
