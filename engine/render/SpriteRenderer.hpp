#pragma once
// A sprite standing in the world, its size the sprite's pixels over its pixels per unit.
#include "engine/assets/Texture.hpp"
#include "engine/render/Drawable.hpp"

namespace engine {

class SpriteRenderer : public Drawable {
  public:
    std::shared_ptr<Sprite> sprite;
    bool flipX = false;
    bool flipY = false;

    DrawableKind Kind() const override { return DrawableKind::Sprite; }
    Rect LocalRect() const override;
};

} // namespace engine
