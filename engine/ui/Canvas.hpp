#pragma once
// The root of a screen: its widgets are drawn over the cameras' picture (screen-space overlay),
// into one camera's picture (screen space with a camera) or as a flat object in the world
// (world space). Canvases draw in order of sortingOrder; a canvas scaler on the same object
// sizes the canvas from a reference resolution.
#include "engine/scene/Component.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/UIGeometry.hpp"

#include <array>
#include <utility>

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
constexpr auto EnumNames(RenderMode*) {
    return std::array{std::pair{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                      std::pair{"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                      std::pair{"WorldSpace", RenderMode::WorldSpace}};
}

class Canvas : public Component {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // The object that carries the camera of a ScreenSpaceCamera canvas.
    Ref<SceneObject> worldCamera;

    // Sizes a screen-space canvas for a picture of `pixels` (world-space canvases keep theirs).
    void Layout(Vec2 pixels);
    float ScaleFactor() const { return scaleFactor_; }
    Vec2 PixelSize() const { return pixelSize_; }
    // From the canvas rectangle's own space to screen pixels (bottom-left origin).
    Affine2 RootToScreen() const;
    RectTransform& Rect() const { return *rect_; }
    bool IsScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
    // Order of registration, for a stable order among equal sorting orders.
    uint64_t Serial() const { return serial_; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    RectTransform* rect_ = nullptr;
    float scaleFactor_ = 1;
    Vec2 pixelSize_{};
    uint64_t serial_ = 0;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
constexpr auto EnumNames(ScaleMode*) {
    return std::array{std::pair{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                      std::pair{"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}};
}

// How big a canvas's units are on the screen: a constant factor, or the screen's size over a
// reference resolution, matched on width (0), height (1) or between.
class CanvasScaler : public Component {
  public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vec2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;

    float ScaleFor(Vec2 pixels) const;
};

// Fades and blocks a whole subtree: alpha multiplies every graphic below, and with
// interactable or blocksRaycasts off its widgets neither react nor take hits.
class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

} // namespace engine
