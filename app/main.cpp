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
#include "engine/base/OutsideFile.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/localization/DesktopLocale.hpp"
#include "engine/platform/Config.hpp"
#include "engine/platform/UserFolders.hpp"
#include "engine/render/AppRunner.hpp"
#include "engine/scene/World.hpp"
#include "engine/settings/StoredSettings.hpp"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Exit status of a command line or configuration the run cannot start with.
constexpr int UsageError = 2;
constexpr int MaxFrames = 100'000'000;

// What the user typed, shortened: a number of three hundred digits is not worth repeating.
std::string Quoted(const std::string& text) {
    constexpr size_t Longest = 24;
    return "'" + (text.size() > Longest ? text.substr(0, Longest) + "..." : text) + "'";
}

bool ReadWhole(const char* option, const std::string& text, int low, int high, int& out,
               std::string& problem) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    bool whole =
        !text.empty() && end == text.data() + text.size() && ec != std::errc::invalid_argument;
    if (!whole) {
        problem = std::string(option) + " must be a whole number \u2265 " + std::to_string(low) +
                  ", got " + Quoted(text);
        return false;
    }
    if (ec == std::errc::result_out_of_range || value < low || value > high) {
        problem = std::string(option) + " must be from " + std::to_string(low) + " to " +
                  std::to_string(high) + ", got " + Quoted(text);
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool ReadStep(const std::string& text, float& out, std::string& problem) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) ||
        value <= 0.0 || value > 1.0) {
        problem = "--dt must be a number of seconds, 0 < dt \u2264 1, got " + Quoted(text);
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// The user's folders, their configuration, the desktop's language, URL opener and share sheet.
// `configFile` empty: the user's own file, which need not exist; none: no file at all. Fails when
// the configuration cannot be read: running on without it would quietly drop what the user set.
engine::Status GiveServices(engine::World& world, const std::string& dataDir,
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
            // NOTE: the loader's text names the file and place; the secrets it may hold stay out.
            return loaded;
        }
    }
    if (!engine::PlatformLog::OpenFile(folders->State().string())) {
        engine::PlatformLog::Warn("log: cannot write into " + folders->State().string() +
                                  ", logging to the console only");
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
    return engine::Status::Success();
}

} // namespace

int main(int argc, char** argv) {
    // NOTE: before the command line is read: --help lists the configuration keys the modules
    // declare as they register.
    engine::RegisterTypes();
    device::RegisterTypes();
    app::RegisterTypes();

    CLI::App cli{std::string("picturebook ") + PB_VERSION +
                 ": point the camera at a page of the book and its scene appears on it"};
    cli.set_version_flag("--version", std::string("picturebook ") + PB_VERSION);
    cli.footer(
        std::string("Keys: F11 full screen; Escape is the back key.\n"
                    "Exit status: 0 ok, 2 usage or configuration error, 1 run-time failure.\n"
                    "Configuration keys (--set KEY=VALUE): ") +
        engine::Config::KnownKeys() + ".");
    engine::RunOptions run;
    cli.add_flag("--headless", run.headless, "run without a window");
    std::string frames;
    cli.add_option("--frames", frames,
                   "frames to run, a whole number >= 0 (headless default 600; windowed: until "
                   "closed)");
    std::string dt;
    cli.add_option("--dt", dt, "seconds per headless frame, 0 < dt <= 1");
    cli.add_option("--script", run.script,
                   "input script (JSON) of timed touches, clicks, keys and text");
    cli.add_option("--frames-out", run.framesOut, "folder to write frames into as PNG files");
    std::string every;
    cli.add_option("--every", every, "write every K-th frame, a whole number >= 1");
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
    std::string logLevel = "info";
    cli.add_option("--log-level", logLevel,
                   "lowest level of the lines logged to the console and the log file "
                   "($XDG_STATE_HOME/picturebook/picturebook.log, else ~/.local/state/...; "
                   "with --data-dir, DIR/state)")
        ->check(CLI::IsMember({"info", "warning", "error"}))
        ->capture_default_str();
    bool skipIntro = false;
    cli.add_flag("--skip-intro", skipIntro, "start without the intro film (as --set intro.skip=1)");
    std::string pageScene;
    cli.add_option("--page-scene", pageScene,
                   "show this page-scene template (resource path) on every recognised page, e.g. "
                   "Prefabs/ARContent/PageSceneDemo");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // NOTE: CLI11's own codes (105, 109, ...) would tell a script nothing; a usage error is 2.
        return cli.exit(error) == 0 ? EXIT_SUCCESS : UsageError;
    }
    std::string problem;
    if ((!frames.empty() && !ReadWhole("--frames", frames, 0, MaxFrames, run.frames, problem)) ||
        (!every.empty() && !ReadWhole("--every", every, 1, MaxFrames, run.every, problem)) ||
        (!dt.empty() && !ReadStep(dt, run.dt, problem))) {
        std::fprintf(stderr, "picturebook: %s\n", problem.c_str());
        return UsageError;
    }

    engine::PlatformLog::SetLevel(logLevel == "error"     ? engine::LogLevel::Error
                                  : logLevel == "warning" ? engine::LogLevel::Warning
                                                          : engine::LogLevel::Info);
    engine::World world;
    if (engine::Status given = GiveServices(
            world, dataDir, noConfig ? std::nullopt : std::optional(configFile), run.headless);
        !given) {
        std::fprintf(stderr, "picturebook: %s (not started)\n", given.ErrorText().c_str());
        return UsageError;
    }
    if (skipIntro) {
        settings.push_back("intro.skip=1");
    }
    if (!pageScene.empty()) {
        settings.push_back("ar.pageScene=" + pageScene);
    }
    // NOTE: the configuration has logged which pair or key is wrong; a usage error ends the run.
    auto& config = world.GetService<engine::Config>();
    engine::Status configured = config.ApplyOverrides(settings);
    if (configured) {
        configured = config.CheckDeclared();
    }
    if (!configured) {
        std::fprintf(stderr, "picturebook: %s\n", configured.ErrorText().c_str());
        return UsageError;
    }
    auto& camera = world.GetService<device::CameraService>();
    camera.SetDefaultSource(cameraSource);
    // Keys move the synthetic camera's page in a window; a script's camera events do headless.
    camera.SetKeysEnabled(!run.headless);
    if (!run.script.empty()) {
        // NOTE: a script that cannot be read is reported once, by the input reader.
        auto text = engine::ReadOutsideFile(run.script, engine::FileKinds::Script);
        if (engine::Status loaded = camera.LoadScript(text ? *text : "{}"); text && !loaded) {
            engine::PlatformLog::Warn(loaded.ErrorText());
        }
    }
    // NOTE: nobody is at a headless run's screen to read the camera view's notice, so a camera
    // that cannot be opened ends it at once; a window shows the notice and offers the book camera.
    if (run.headless) {
        if (engine::Status opened = camera.Open(); !opened) {
            std::fprintf(stderr, "picturebook: camera %s: %s\n", cameraSource.c_str(),
                         opened.ErrorText().c_str());
            return EXIT_FAILURE;
        }
    }
    std::string title;
    int titleChanges = -1;
    run.liveTitle = [&camera, &title, &titleChanges](engine::World&) -> const std::string& {
        if (camera.Changes() != titleChanges) {
            titleChanges = camera.Changes();
            // NOTE: plain text: some window managers show only Latin-1 titles.
            const std::string& name =
                camera.SourceName().empty() ? camera.DefaultSource() : camera.SourceName();
            title = camera.Failure().empty()
                        ? "picturebook (camera: " + (name == "synthetic" ? "the book" : name) + ")"
                        : std::string("picturebook (no camera)");
        }
        return title;
    };
    world.RegisterScene(0, app::BuildIntroScene);
    world.RegisterScene(1, app::BuildMainScene);
    world.LoadScene(0);
    // Sound goes to the device only in windowed runs; headless runs keep the null output.
    run.onWindow = [&world](unsigned long) {
        if (engine::Status opened = world.GetService<engine::AudioMixer>().OpenDevice(); !opened) {
            engine::PlatformLog::Warn(opened.ErrorText() + ": no sound");
        }
    };
    // The window opens where it was last closed, while that still fits a display.
    constexpr const char* Placement[] = {"window.x", "window.y", "window.width", "window.height"};
    auto& stored = world.GetService<engine::StoredSettings>();
    run.fitDisplay = true;
    if (stored.GetInt(Placement[2], 0) > 0) {
        run.placement = engine::PixelRect{stored.GetInt(Placement[0]), stored.GetInt(Placement[1]),
                                          stored.GetInt(Placement[2]), stored.GetInt(Placement[3])};
    }
    run.onWindowClosed = [&stored, &Placement](const engine::PixelRect& place) {
        const int values[] = {place.x, place.y, place.width, place.height};
        for (size_t i = 0; i < std::size(values); ++i) {
            stored.SetInt(Placement[i], values[i]);
        }
        if (engine::Status saved = stored.Save(); !saved) {
            engine::PlatformLog::Warn("window: place not kept: " + saved.ErrorText());
        }
    };
    return engine::RunLoop(world, run);
}
