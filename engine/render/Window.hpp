#pragma once
// The desktop window: opens portrait by default, resizable and aware of high-density screens,
// turns its events into input (mouse, touches, keys, typed text), keeps the Screen service at
// its size in pixels and shows each finished frame.
#include "engine/base/Math.hpp"
#include "engine/base/Result.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/scene/World.hpp"

#include <memory>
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
};

} // namespace engine
