#pragma once
// A text standing in the world: set like a UI text in a box of `size` world units, its font
// sizes scaled by characterSize (world units per font unit), centred on its object.
#include "engine/render/Drawable.hpp"
#include "engine/ui/Text.hpp"

#include <string>

namespace engine {

class TextRenderer : public Drawable {
  public:
    std::string text;
    int fontSize = 14;
    float characterSize = 0.01f;
    Vec2 size{2, 1};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;

    DrawableKind Kind() const override { return DrawableKind::Text; }
    Rect LocalRect() const override { return {-size.x / 2, -size.y / 2, size.x, size.y}; }

    // The text as a UI text in font units, for the renderer's text setter.
    const Text& Label() const;

  private:
    mutable Text label_;
};

} // namespace engine
