#pragma once
// The desktop window: opens portrait by default, resizable and aware of high-density screens,
// turns its events into input (mouse, touches, keys, typed text), keeps the Screen service at
// its size in pixels and shows each finished frame.
#include "engine/base/Math.hpp"
#include "engine/base/Result.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/WindowFit.hpp"
#include "engine/scene/World.hpp"

#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace engine {

struct WindowOptions {
    std::string title = "picturebook";
    int width = 540; // window size in screen points
    int height = 960;
    bool resizable = true;
    bool highDpi = true;
    // Instead of width and height: the largest portrait size that fits the usable area of the
    // display, centred; or `placement` (screen points) when it still lies wholly on a display.
    bool fitDisplay = false;
    std::optional<PixelRect> placement;
};

class Window {
  public:
    // Fails (with the reason) where no display can be opened.
    static Result<std::unique_ptr<Window>> Open(World& world, const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Cheap when the title is unchanged: only a new text reaches the window system.
    void SetTitle(const std::string& title);
    // Feeds waiting window events to the input service.
    void PumpEvents();
    bool CloseRequested() const { return closeRequested_; }
    void Present(const RenderTexture& frame);
    // Drawing size in pixels (larger than the window's points on high-density screens).
    Vec2 PixelSize() const;
    // The frame's place in the window in pixels: 9:16, centred, bars around it. The Screen
    // service has its size.
    const PixelRect& FrameArea() const { return frameArea_; }
    // Position and size in screen points, outside full screen, for the next run's placement.
    PixelRect Placement() const;
    void ToggleFullScreen();
    // The X11 window id where there is one, else 0 (tests drive the window through it).
    unsigned long NativeId() const;

  private:
    Window(World& world) : world_(world) {}
    void Handle(const SDL_Event& e);
    void UpdateSize();
    Vec2 ToPixels(float x, float y) const; // window points, top-left origin -> pixels, y up

    World& world_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    int pixelW_ = 0, pixelH_ = 0;
    int pointW_ = 0, pointH_ = 0;
    bool closeRequested_ = false;
    std::string title_;
    PixelRect frameArea_;
    PixelRect windowed_; // the last placement outside full screen
};

} // namespace engine
