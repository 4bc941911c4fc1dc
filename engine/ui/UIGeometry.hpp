#pragma once
// Where UI elements are on the screen: a 2D affine map from an element's own space (origin at
// its pivot, canvas units) to screen pixels (origin bottom-left, y up). The element's rectangle
// layout places its pivot; its transform adds an offset (local position), a turn about z and a
// scale, so animations of either move it.
#include "engine/base/Math.hpp"
#include "engine/scene/RectTransform.hpp"

namespace engine {

struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0; // x' = a x + c y + tx, y' = b x + d y + ty

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2 Inverse() const;
    bool IsTranslation() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Affine2 Rotate(float degrees);
};

// From the element's own space to its parent rectangle's own space (identity scale and offset
// for the topmost rectangle).
Affine2 ParentFromLocal(const RectTransform& rect);
// From the element's own space to the space of its topmost rectangle (the canvas root).
Affine2 LocalToRoot(const RectTransform& rect);
// The topmost rectangle above (or at) the element.
const RectTransform& RootRect(const RectTransform& rect);
// From the element's own space to screen pixels, through its canvas (identity scale when the
// element is under no canvas).
Affine2 LocalToScreen(const RectTransform& rect);
// True when the screen point lies inside the element's rectangle.
bool RectContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint);
// The screen point in the element's own space.
Vec2 ScreenToLocal(const RectTransform& rect, Vec2 screenPoint);

} // namespace engine
