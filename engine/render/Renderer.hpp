#pragma once
// The CPU renderer: each frame (FramePhase::Render, when automatic rendering is on, or on
// request) the cameras draw in order of depth into their targets or the screen's frame, then
// the overlay canvases are drawn over the whole frame. The frame can be read back as an RGB
// texture, and listeners (the window) are told of every finished frame.
// A world service: world.GetService<engine::Renderer>().
#include "engine/base/Signal.hpp"
#include "engine/render/CanvasPainter.hpp"
#include "engine/render/PerspectiveWarp.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/ScenePainter.hpp"
#include "engine/render/SurfaceCache.hpp"
#include "engine/render/TextLayout.hpp"
#include "engine/scene/World.hpp"

#include <array>
#include <vector>

namespace engine {

class Camera;
class Drawable;
class EventSystem;
class PagePlane;

class Renderer : public Service, public System {
  public:
    explicit Renderer(World& world);
    ~Renderer() override;

    // Off by default, so worlds that never show anything pay nothing; the runner turns it on.
    void SetAutoRender(bool on) { autoRender_ = on; }
    bool AutoRender() const { return autoRender_; }

    // Draws the whole frame now: cameras, then screens.
    void RenderFrame();
    // Draws one camera into a target of any size.
    void RenderCamera(Camera& camera, RenderTexture& target);
    const RenderTexture& Frame() const { return frame_; }
    RenderTexture& Frame() { return frame_; }
    // The last frame as an RGB 24-bit texture.
    Texture ReadFrame() const { return frame_.ReadPixels(); }
    long FramesRendered() const { return framesRendered_; }
    // Raised with each finished frame.
    Signal<const RenderTexture&> onFrameRendered;

    const std::vector<Camera*>& Cameras() const { return cameras_; }

    void RunPhase(FramePhase phase) override;

    // --- for cameras and drawables ---
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void AddDrawable(Drawable* drawable);
    void RemoveDrawable(Drawable* drawable);

  private:
    struct Item {
        float distance;
        int order;
        Drawable* drawable;
        Canvas* canvas;
        size_t sequence; // place in the listing, for ties
    };

    // The bent page plane an item lies under (none: null), and the item's local space in the
    // plane's.
    struct ItemBend {
        const PagePlane* plane = nullptr;
        Mat4 toPlane;
        float anchor = 0; // how far past the bend's start the item's origin lies
        // Whether the item's rectangle `r` reaches past the bend.
        bool Reaches(Rect r) const;
    };

    void DrawItem(cairo_t* cr, Camera& camera, const Item& item, Vec2 size);
    void DrawBackground(cairo_t* cr, Camera& camera, Vec2 size);
    // Paints flat content of the rectangle `r` (local, y up) into a layer at about its on-screen
    // density, then lays the layer onto `corners` (top-left, top-right, bottom-left,
    // bottom-right) in true perspective, or through the bend of the plane it lies under.
    template <typename Paint>
    void DrawOnLayer(cairo_t* cr, Rect r, const std::array<Vec2, 4>& corners, Vec2 size,
                     const ItemBend& bend, Paint paint);

    World& world_;
    EventSystem& events_;
    FontCache fonts_;
    SurfaceCache surfaces_;
    CanvasPainter painter_{fonts_, surfaces_};
    PerspectiveWarp warp_;
    ScenePainter scene_{world_, surfaces_, warp_};
    cairo_surface_t* layer_ = nullptr; // flat content seen at a slant, before its warp
    RenderTexture frame_;
    std::vector<Camera*> cameras_;
    std::vector<Camera*> sortedCameras_;
    std::vector<Drawable*> drawables_;
    std::vector<Item> items_;
    long framesRendered_ = 0;
    bool autoRender_ = false;
};

} // namespace engine
