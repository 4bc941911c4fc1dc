/*
 * Drives the world frame by frame, in a window or headless, and returns the exit status. RunLoop
 * checks the step, installs the signal handlers, then sets up the input script, the frame writer
 * and the window, each only if asked for. Every turn of the loop picks a step, advances the world,
 * and then lets the writer, the caller's callback and the window title follow. Signals only set a
 * flag that the loop reads between frames, so a stopped run still goes through the same teardown
 * as a finished one.
 */
#include "engine/render/AppRunner.hpp"

#include "engine/base/PlatformLog.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/PngEncoder.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Window.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace engine {
namespace {

// Saves rendered frames as numbered PNG files in one folder. Open must succeed first, since it
// makes the folder. A frame that can't be written is logged and the run goes on.
class FrameWriter {
  public:
    // At least 1, because AfterFrame and LastFrame divide by it.
    FrameWriter(std::string folder, int every)
        : folder_(std::move(folder)), every_(std::max(1, every)) {}
    bool Open() {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        if (ec) {
            PlatformLog::Error("cannot make the frames folder " + folder_);
            return false;
        }
        return true;
    }
    void AfterFrame(const Renderer& renderer, long frame) {
        // Frames count from 1, so with every = 3 the files are 3, 6, 9 and so on.
        if (frame % every_ == 0) {
            Write(renderer, frame);
        }
    }
    // The last frame of a run cut short, unless it was written already.
    void LastFrame(const Renderer& renderer, long frame) {
        // With every = 10, a run stopped after frame 23 writes 23 here, while one stopped after 20
        // has it already. Zero means no frame was run.
        if (frame > 0 && frame % every_ != 0) {
            Write(renderer, frame);
        }
    }

  private:
    void Write(const Renderer& renderer, long frame) {
        char name[32];
        // Frame 7 becomes /frame_00007.png. Numbers over five digits just get longer, and even a
        // 19-digit one fits the 32 bytes.
        std::snprintf(name, sizeof name, "/frame_%05ld.png", frame);
        Status s = WritePng(renderer.ReadFrame(), folder_ + name);
        if (!s) {
            PlatformLog::Error(s.ErrorText());
        }
    }

    std::string folder_;
    int every_;
};

// SIGINT, SIGTERM and SIGHUP end the run after the frame under way, so that what the run keeps
// is written and its devices closed; a second one ends the process at once.
volatile std::sig_atomic_t stopSignal = 0;

constexpr std::array<std::pair<int, const char*>, 3> StopSignalNames{
    {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}}};

// Any of the three signals counts as the second one, so SIGTERM after SIGINT ends the process too.
// Only a flag is set the first time, as little else may be done in a handler.
extern "C" void OnStopSignal(int signal) {
    if (stopSignal != 0) {
        // NOTE: signal() and raise() are safe in a handler; the default action ends us.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    stopSignal = signal;
}

// Installs the handlers for one run and puts back what was there before.
class StopSignals {
  public:
    StopSignals() {
        // Cleared before the handlers go in: a signal left from an earlier run would stop this one
        // before its first frame, and clearing later could lose a new one.
        stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // System calls that a signal interrupts are restarted where the system allows it, rather
        // than failing with EINTR in code that doesn't expect it.
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < StopSignalNames.size(); ++i) {
            sigaction(StopSignalNames[i].first, &action, &before_[i]);
        }
    }
    ~StopSignals() {
        for (size_t i = 0; i < StopSignalNames.size(); ++i) {
            sigaction(StopSignalNames[i].first, &before_[i], nullptr);
        }
        stopSignal = 0;
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static int Received() { return stopSignal; }
    static const char* Name(int signal) {
        for (auto [number, name] : StopSignalNames) {
            if (number == signal) {
                return name;
            }
        }
        return "a signal";
    }

  private:
    std::array<struct sigaction, StopSignalNames.size()> before_{};
};

} // namespace

int RunLoop(World& world, const RunOptions& options) {
    Renderer& renderer = world.GetService<Renderer>();
    Input& input = world.GetService<Input>();
    const Application& app = world.GetService<Application>();

    // NOTE: a huge step never ends the fixed-step catch-up, and NaN poisons every clock.
    if (!(std::isfinite(options.dt) && options.dt > 0 && options.dt <= MaxStep)) {
        PlatformLog::Error("the time step must be more than 0 and at most " +
                           std::to_string(static_cast<int>(MaxStep)) + " second");
        return 2;
    }
    // Declared after the step check and alive until the function returns, so each later return
    // puts the old handlers back, and a second signal during teardown still ends the process.
    StopSignals signals;

    std::optional<InputScript> script;
    if (!options.script.empty()) {
        auto loaded = InputScript::Load(options.script);
        if (!loaded) {
            PlatformLog::Error(loaded.ErrorText());
            return EXIT_FAILURE;
        }
        script = std::move(loaded.Value());
        input.AddSource(&*script);
    }
    std::optional<FrameWriter> writer;
    if (!options.framesOut.empty()) {
        writer.emplace(options.framesOut, options.every);
        if (!writer->Open()) {
            return EXIT_FAILURE;
        }
    }

    std::unique_ptr<Window> window;
    if (!options.headless) {
        auto opened = Window::Open(world, {options.title, options.width, options.height, true, true,
                                           options.fitDisplay, options.placement});
        if (opened) {
            window = std::move(opened.Value());
        } else {
            PlatformLog::Warn(opened.ErrorText() + ": running headless");
        }
    }
    Connection presenting;
    if (window) {
        presenting = renderer.onFrameRendered.Connect(
            [&window](const RenderTexture& f) { window->Present(f); });
        if (options.onWindow) {
            options.onWindow(window->NativeId());
        }
    } else {
        world.GetService<Screen>().SetSize(options.width, options.height);
    }
    // Frames are rendered automatically only when something takes them, a window or the writer.
    renderer.SetAutoRender(window || writer);

    // Goes by whether a window did open, not by options.headless, so a run that fell back to
    // headless also stops at 600 frames instead of going on without end.
    int limit = options.frames > 0 ? options.frames : (window ? 0 : 600);
    long ran = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    while ((limit == 0 || ran < limit) && !app.QuitRequested() && !StopSignals::Received()) {
        float dt = options.dt;
        if (window) {
            window->PumpEvents();
            if (window->CloseRequested()) {
                // Leaves before the step, so the closing turn is not counted as a frame.
                break;
            }
            Uint64 now = SDL_GetPerformanceCounter();
            if (!options.fixedStep) {
                // NOTE: a stall (a dragged window, a debugger) is taken as one long-ish frame.
                dt = std::clamp(static_cast<float>((now - last) / ticks), 0.0f, 0.1f);
            }
            last = now;
        }
        world.Step(dt);
        // Counted before the writer sees it, so the first file is number 1.
        ++ran;
        if (writer) {
            writer->AfterFrame(renderer, ran);
        }
        if (options.afterFrame && !options.afterFrame(world)) {
            break;
        }
        if (window && options.liveTitle) {
            window->SetTitle(options.liveTitle(world));
        }
    }
    // The callback refers to the local window, so it must be disconnected before the window is
    // reset below.
    presenting.Disconnect();
    if (script) {
        input.RemoveSource(&*script);
    }
    if (window && options.onWindowClosed) {
        // The placement has to be read while the window still exists.
        options.onWindowClosed(window->Placement());
    }
    window.reset();
    if (int signal = StopSignals::Received()) {
        if (writer) {
            writer->LastFrame(renderer, ran);
        }
        PlatformLog::Info(std::string("picturebook: stopped by ") + StopSignals::Name(signal) +
                          " after " + std::to_string(ran) + " frames");
        return EXIT_SUCCESS;
    }
    PlatformLog::Info("picturebook: ran " + std::to_string(ran) + " frames");
    return EXIT_SUCCESS;
}

} // namespace engine
