#pragma once
// Something a camera draws in the world: a flat rectangle in its object's x-y plane (x right,
// y up, world units), filled by a sprite, a shape or a text; or a mesh, or particles. Drawn far
// to near (by their objects' positions) within one sorting order.
#include "engine/base/Math.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/RectTransform.hpp"

#include <memory>

namespace engine {

enum class DrawableKind { Sprite, Shape, Text, Mesh, Particles };

class Drawable : public Component {
  public:
    Color color = Color::White();
    int sortingOrder = 0;

    virtual DrawableKind Kind() const = 0;
    virtual Rect LocalRect() const = 0;

    // NOTE: owned by the renderer, opaque here.
    mutable std::shared_ptr<void> renderCache;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
