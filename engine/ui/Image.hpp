#pragma once
// A picture on a canvas: a sprite tinted by the colour (a plain rectangle of the colour without
// one), optionally kept at the sprite's proportions inside the rectangle. RawImage shows a
// whole texture (the photo, a camera frame) through a uv rectangle.
#include "engine/assets/Texture.hpp"
#include "engine/ui/Graphic.hpp"

#include <memory>

namespace engine {

class Image : public Graphic {
  public:
    std::shared_ptr<Sprite> sprite;
    bool preserveAspect = false;

    GraphicKind Kind() const override { return GraphicKind::Image; }
    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();
    // The part of the rectangle (own space) the picture covers.
    Rect DrawRect() const;
};

class RawImage : public Graphic {
  public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};

    GraphicKind Kind() const override { return GraphicKind::RawImage; }
};

} // namespace engine
