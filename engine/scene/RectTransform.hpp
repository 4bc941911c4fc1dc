#pragma once
// Layout of a UI element inside its parent's rectangle: anchors (fractions of the parent),
// pivot, anchored position and size delta. Without a parent rectangle the parent size is
// taken as zero, so the element's size is its size delta.
#include "engine/base/Math.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Center() const { return {x + width / 2, y + height / 2}; }
    bool Contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    // The rectangle in the element's own space (relative to its pivot).
    Rect GetRect() const;
    Vec2 Size() const;
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    void SetSizeWithCurrentAnchors(bool horizontal, float size);
    // The parent's rectangle size; the size given by SetRootSize when it has none.
    Vec2 ParentSize() const;
    // Size used for an element with no parent rectangle (a canvas sets the screen size).
    void SetRootSize(Vec2 size) {
        rootSize_ = size;
        hasRootSize_ = true;
    }
    bool HasRootSize() const { return hasRootSize_; }
    // Rectangle in the coordinates of the topmost rectangle (origin bottom-left, y up).
    Rect WorldRect() const;

  private:
    Vec2 rootSize_{};
    bool hasRootSize_ = false;
};

} // namespace engine
