/*
 * Registers the drawable component types with their fields and keeps enabled drawables listed with
 * the world's Renderer. The sprite, shape and text types name Drawable as their base, which
 * carries the shared colour and sorting order. The file also works out a sprite's rectangle in
 * world units and prepares the Text that stands for a TextRenderer.
 */
#include "engine/render/Drawable.hpp"

#include "engine/render/RegisterTypes.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/ShapeRenderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextRenderer.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace engine {

void render::RegisterDrawables() {
    TypeRegistry::Register<Drawable>("Drawable")
        .Field("color", &Drawable::color)
        .Field("sortingOrder", &Drawable::sortingOrder);
    TypeRegistry::Register<SpriteRenderer>("SpriteRenderer")
        .Base<Drawable>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
    TypeRegistry::Register<ShapeRenderer>("ShapeRenderer")
        .Base<Drawable>()
        .Field("shape", &ShapeRenderer::shape)
        .Field("size", &ShapeRenderer::size)
        .Field("filled", &ShapeRenderer::filled)
        .Field("lineWidth", &ShapeRenderer::lineWidth);
    TypeRegistry::Register<TextRenderer>("TextRenderer")
        .Base<Drawable>()
        .Field("text", &TextRenderer::text)
        .Field("fontSize", &TextRenderer::fontSize)
        .Field("characterSize", &TextRenderer::characterSize)
        .Field("size", &TextRenderer::size)
        .Field("alignment", &TextRenderer::alignment)
        .Field("richText", &TextRenderer::richText);
}

void Drawable::OnEnable() {
    GetWorld().GetService<Renderer>().AddDrawable(this);
}

void Drawable::OnDisable() {
    if (Renderer* r = GetWorld().FindService<Renderer>()) {
        r->RemoveDrawable(this);
    }
}

Rect SpriteRenderer::LocalRect() const {
    // A missing sprite or a scale that can't be divided by gives an empty rectangle.
    if (!sprite || sprite->pixelsPerUnit <= 0) {
        return {};
    }
    float w = sprite->rect.width / sprite->pixelsPerUnit,
          h = sprite->rect.height / sprite->pixelsPerUnit;
    // Places the pivot at the object's origin: 200x100 pixels at 100 per unit with pivot (0.5,
    // 0.5) gives (-1, -0.5, 2, 1).
    return {-sprite->pivot.x * w, -sprite->pivot.y * h, w, h};
}

// Copies the current fields into one reused Text on each call, so direct field changes are picked
// up. The reference stays tied to this component, and a later call rewrites what it shows.
const Text& TextRenderer::Label() const {
    label_.text = text;
    label_.fontSize = fontSize;
    label_.alignment = alignment;
    label_.supportRichText = richText;
    label_.color = color;
    return label_;
}

} // namespace engine
