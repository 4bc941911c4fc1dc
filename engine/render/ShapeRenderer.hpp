#pragma once
// A rectangle or an ellipse in the world, filled or outlined, centred on its object.
#include "engine/render/Drawable.hpp"

#include <array>
#include <utility>

namespace engine {

enum class ShapeKind { Rectangle, Ellipse };
constexpr auto EnumNames(ShapeKind*) {
    return std::array{std::pair{"Rectangle", ShapeKind::Rectangle},
                      std::pair{"Ellipse", ShapeKind::Ellipse}};
}

class ShapeRenderer : public Drawable {
  public:
    ShapeKind shape = ShapeKind::Rectangle;
    Vec2 size{1, 1};
    bool filled = true;
    float lineWidth = 0.05f; // world units, when not filled

    DrawableKind Kind() const override { return DrawableKind::Shape; }
    Rect LocalRect() const override { return {-size.x / 2, -size.y / 2, size.x, size.y}; }
};

} // namespace engine
