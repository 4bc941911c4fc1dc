#pragma once
// The main loop the executable runs: in a window (real time, every frame presented) or
// headless (a fixed step per frame, frames drawn in memory), with an optional input script and
// frames written as PNG files every K frames. Ends on a quit request, when the window closes,
// or after the given number of frames.
#include "engine/render/WindowFit.hpp"
#include "engine/scene/World.hpp"

#include <functional>
#include <optional>
#include <string>

namespace engine {

// The longest headless step a run takes, seconds.
inline constexpr float MaxStep = 1.0f;

struct RunOptions {
    bool headless = false;
    int frames = 0;          // 0: until quit (headless: 600)
    float dt = 1.0f / 60.0f; // the headless step
    bool fixedStep = false;  // windowed runs step `dt` too instead of real time (tests)
    std::string framesOut;   // folder for frame PNGs, empty for none
    int every = 1;           // write every K-th frame
    std::string script;      // input script file, empty for none
    int width = 540;         // screen size (window points, or headless pixels)
    int height = 960;
    std::string title = "picturebook";
    // Windowed: size and place the window for the display instead of width x height (see
    // WindowOptions), and hear where it was when it closes, to place the next run's there.
    bool fitDisplay = false;
    std::optional<PixelRect> placement;
    std::function<void(const PixelRect&)> onWindowClosed;
    // Called after each frame; false stops the loop (tests).
    std::function<bool(World&)> afterFrame;
    // The window's title now; the window follows when the text changes (empty: `title` only).
    std::function<const std::string&(World&)> liveTitle;
    // Called once the window is open, with its X11 id (0 headless or elsewhere).
    std::function<void(unsigned long)> onWindow;
};

// Runs frames until the end; the exit status for main (2 for a step outside 0 < dt <= MaxStep).
// Falls back to headless with a warning where no window can be opened. SIGINT, SIGTERM and
// SIGHUP end it after the current frame, with exit status 0; a second signal ends the process.
int RunLoop(World& world, const RunOptions& options);

} // namespace engine
