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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace engine {
namespace {

class FrameWriter {
  public:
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
        if (frame % every_ != 0) {
            return;
        }
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05ld.png", frame);
        Status s = WritePng(renderer.ReadFrame(), folder_ + name);
        if (!s) {
            PlatformLog::Error(s.ErrorText());
        }
    }

  private:
    std::string folder_;
    int every_;
};

} // namespace

int RunLoop(World& world, const RunOptions& options) {
    Renderer& renderer = world.GetService<Renderer>();
    Input& input = world.GetService<Input>();
    const Application& app = world.GetService<Application>();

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
    renderer.SetAutoRender(window || writer);

    int limit = options.frames > 0 ? options.frames : (window ? 0 : 600);
    long ran = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    while ((limit == 0 || ran < limit) && !app.QuitRequested()) {
        float dt = options.dt;
        if (window) {
            window->PumpEvents();
            if (window->CloseRequested()) {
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
    presenting.Disconnect();
    if (script) {
        input.RemoveSource(&*script);
    }
    if (window && options.onWindowClosed) {
        options.onWindowClosed(window->Placement());
    }
    window.reset();
    PlatformLog::Info("picturebook: ran " + std::to_string(ran) + " frames");
    return EXIT_SUCCESS;
}

} // namespace engine
