#pragma once
// The UI event system: keeps the canvases, lays them out for the screen, answers UI raycasts
// (every graphic under a point, front to back), routes pointer down, up, click and drag from
// the mouse and touches to widgets, and remembers the currently selected object.
// A world service and system; pointers are routed at the start of the frame, right after input.
#include "engine/base/Math.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "engine/ui/UIGeometry.hpp"

#include <functional>
#include <vector>

namespace engine {

class Canvas;
class Graphic;
class Input;
class Text;

struct RaycastResult {
    SceneObject* object = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    int depth = 0; // 0 is the front-most hit
    Vec2 screenPosition{};
};

class EventSystem : public Service, public System {
  public:
    explicit EventSystem(World& world);
    ~EventSystem() override;

    // Screen size in pixels (the Screen service's).
    Vec2 ScreenSize() const;
    // Sizes every screen-space canvas for the screen.
    void UpdateLayout();

    // Every raycast-target graphic under the screen point, front to back. `out` is cleared first.
    void RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& out);
    bool IsPointerOverUI(Vec2 screenPoint);

    SceneObject* CurrentSelectedObject() const { return selected_.Get(); }
    void SetSelectedObject(SceneObject* object) { selected_ = Ref<SceneObject>(object); }

    // Every enabled canvas, in no particular order.
    const std::vector<Canvas*>& Canvases() const { return canvases_; }
    // Screen-space canvases in drawing order (back to front), valid until the next change.
    const std::vector<Canvas*>& SortedCanvases();

    // Routing on or off (off: pointers reach no widget).
    void SetRouting(bool on) { routing_ = on; }

    // Caret index in a text at a screen point; the renderer knows the font and provides it.
    using CaretLocator = std::function<int(const Text&, Vec2 screenPoint)>;
    void SetCaretLocator(CaretLocator locator) { caretLocator_ = std::move(locator); }
    int LocateCaret(const Text& text, Vec2 screenPoint) const;

    // Where a world-space canvas's rectangle is on the screen around `screenPoint` (false: not
    // in view): a map exact at that point however the canvas is tilted. The renderer knows the
    // cameras and provides it.
    using WorldProjector =
        std::function<bool(const Canvas&, Vec2 screenPoint, Affine2& rootToScreen)>;
    void SetWorldProjector(WorldProjector projector) { worldProjector_ = std::move(projector); }

    void RunPhase(FramePhase phase) override;

    // --- for Canvas ---
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    uint64_t NextSerial() { return ++serial_; }

  private:
    struct Pointer {
        int id = -1;
        bool pressed = false;
        bool seen = false;
        Vec2 position{};
        Vec2 pressPosition{};
        Ref<SceneObject> press; // took the down (or would take the click)
        Ref<SceneObject> click;
        Ref<SceneObject> drag;
    };

    void RoutePointer(Pointer& p, bool down, bool up, Vec2 position);
    Pointer& PointerFor(int id);
    void CollectHits(SceneObject& object, Canvas& canvas, const Affine2& toScreen, Vec2 point,
                     bool blocked, std::vector<RaycastResult>& out);

    World& world_;
    Input& input_;
    std::vector<Canvas*> canvases_;
    std::vector<Canvas*> sorted_;
    bool sortDirty_ = true;
    std::vector<Pointer> pointers_;
    std::vector<RaycastResult> hits_;
    Ref<SceneObject> selected_;
    CaretLocator caretLocator_;
    WorldProjector worldProjector_;
    std::vector<Canvas*> worldCanvases_;
    uint64_t serial_ = 0;
    bool routing_ = true;
};

} // namespace engine
