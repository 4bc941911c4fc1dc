/*
 * Sizes an image's rectangle to its sprite and works out which part of the rectangle the picture
 * covers when proportions are kept. DrawRect only computes an area and leaves the RectTransform
 * alone, whereas SetNativeSize changes it.
 */
#include "engine/ui/Image.hpp"

#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/RegisterTypes.hpp"

namespace engine {

void ui::RegisterImage() {
    TypeRegistry::Register<Image>("Image")
        .Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("preserveAspect", &Image::preserveAspect)
        .Method("SetNativeSize", &Image::SetNativeSize);
    TypeRegistry::Register<RawImage>("RawImage")
        .Base<Graphic>()
        .Field("texture", &RawImage::texture);
}

void Image::SetNativeSize() {
    RectTransform* rt = GetRectTransform();
    if (!sprite || !rt) {
        return;
    }
    rt->SetSizeWithCurrentAnchors(true, sprite->rect.width);
    rt->SetSizeWithCurrentAnchors(false, sprite->rect.height);
}

Rect Image::DrawRect() const {
    RectTransform* rt = GetRectTransform();
    if (!rt) {
        return {};
    }
    Rect r = rt->GetRect();
    // Empty sizes return the full rectangle, which also keeps zero out of the divisions below.
    if (!preserveAspect || !sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0 ||
        r.width <= 0 || r.height <= 0) {
        return r;
    }
    float spriteRatio = sprite->rect.width / sprite->rect.height;
    float rectRatio = r.width / r.height;
    // A 200x100 sprite in a 100x100 rectangle (2 > 1) keeps the width and gets height 50; a
    // pivot.y of 0.5 puts half of the spare 50 below it.
    if (spriteRatio > rectRatio) {
        float h = r.width / spriteRatio;
        return {r.x, r.y + (r.height - h) * rt->pivot.y, r.width, h};
    }
    float w = r.height * spriteRatio;
    return {r.x + (r.width - w) * rt->pivot.x, r.y, w, r.height};
}

} // namespace engine
