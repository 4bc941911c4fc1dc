// picturebook: the companion application of the printed picture book.
#include "app/RegisterTypes.hpp"
#include "app/core/MainScene.hpp"
#include "app/intro/IntroScene.hpp"
#include "device/RegisterTypes.hpp"
#include "device/browser/UrlOpener.hpp"
#include "device/camera/CameraService.hpp"
#include "device/share/ShareSheet.hpp"
#include "engine/RegisterTypes.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/localization/DesktopLocale.hpp"
#include "engine/platform/Config.hpp"
#include "engine/platform/UserFolders.hpp"
#include "engine/render/AppRunner.hpp"
#include "engine/scene/World.hpp"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The user's folders, their configuration, the desktop's language, URL opener and share
// sheet. `configFile` empty: the user's own file, which need not exist; none: no file at all.
// False when the configuration cannot be read: running on without it would quietly drop what
// the user set.
bool GiveServices(engine::World& world, const std::string& dataDir,
                  const std::optional<std::string>& configFile, bool headless) {
    std::unique_ptr<engine::UserFolders> folders = engine::UserFolders::Desktop();
    if (!dataDir.empty()) {
        folders = std::make_unique<engine::UserFolders>(
            dataDir, folders->Config(), folders->Pictures(), folders->RecentFiles());
    }
    auto config = std::make_unique<engine::Config>();
    if (configFile) {
        engine::Status loaded = configFile->empty()
                                    ? config->Load(folders->ConfigFile())
                                    : config->Load(*configFile, engine::Config::Missing::Error);
        if (!loaded) {
            // NOTE: the loader has said why; the secrets a file may hold stay out of it.
            engine::PlatformLog::Error(
                "picturebook: not started, fix or leave out the configuration");
            return false;
        }
    }
    world.SetService(std::move(folders));
    world.SetService(std::move(config));
    world.SetService(engine::DesktopLocale::FromEnvironment());
    // NOTE: a headless run has nobody at the screen; the links it would open and the programs
    // its share sheet would start are only recorded.
    if (!headless) {
        world.SetService<device::UrlOpener>(std::make_unique<device::DesktopUrlOpener>(world));
        world.SetService<device::ShareSheet>(std::make_unique<device::DesktopShareSheet>(world));
    }
    return true;
}

} // namespace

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
    std::string dataDir;
    cli.add_option("--data-dir", dataDir,
                   "folder for stored settings and other data (default: "
                   "$XDG_DATA_HOME/picturebook, else ~/.local/share/picturebook)");
    std::string configFile;
    auto* configOption = cli.add_option("--config", configFile,
                                        "configuration file (default: $XDG_CONFIG_HOME/picturebook/"
                                        "config.json, else ~/.config/picturebook/config.json)");
    bool noConfig = false;
    cli.add_flag("--no-config", noConfig,
                 "read no configuration file, only built-in defaults and --set")
        ->excludes(configOption);
    bool skipIntro = false;
    cli.add_flag("--skip-intro", skipIntro, "start without the intro film (as --set intro.skip=1)");
    std::string pageScene;
    cli.add_option("--page-scene", pageScene,
                   "show this page-scene template (resource path) on every recognised page, e.g. "
                   "Prefabs/ARContent/PageSceneDemo");
    CLI11_PARSE(cli, argc, argv);

    engine::RegisterTypes();
    device::RegisterTypes();
    app::RegisterTypes();
    engine::World world;
    if (!GiveServices(world, dataDir, noConfig ? std::nullopt : std::optional(configFile),
                      run.headless)) {
        return EXIT_FAILURE;
    }
    if (skipIntro) {
        settings.push_back("intro.skip=1");
    }
    if (!pageScene.empty()) {
        settings.push_back("ar.pageScene=" + pageScene);
    }
    // NOTE: the configuration has logged which pair is wrong; a usage error ends the run.
    if (!world.GetService<engine::Config>().ApplyOverrides(settings).Ok()) {
        return 2;
    }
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
