/*
 * Turns nested UI rectangles into affine maps. LocalInParent builds one step, from an element to
 * its parent; LocalToRoot multiplies the steps up to the topmost rectangle, LocalToScreen adds the
 * last one, and ScreenToLocal inverts the result. No map is cached, so a call sees the current
 * layout.
 */
#include "engine/ui/UIGeometry.hpp"

#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"

namespace engine {
namespace {

// A root size ends the climb even when the object has a parent; so does a parent object without a
// RectTransform.
const RectTransform* ParentRect(const RectTransform& rt) {
    if (rt.HasRootSize()) {
        return nullptr;
    }
    SceneObject* p = rt.Object().Parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

// The element's pivot in its parent's own space, plus its transform's turn and scale.
Affine2 LocalInParent(const RectTransform& rt, const RectTransform* parent) {
    const Transform& tr = rt.Object().GetTransform();
    Vec2 pivotPos{tr.localPosition.x, tr.localPosition.y};
    if (parent) {
        Rect pr = parent->GetRect();
        // lo and hi are the anchor corners in the parent's space, and the pivot picks a point
        // between them. With parent x -50, width 100, anchors 0 to 1 and pivot 0.5, that is
        // Lerp(-50, 50, 0.5) = 0, before anchoredPosition is added.
        Vec2 lo{pr.x + pr.width * rt.anchorMin.x, pr.y + pr.height * rt.anchorMin.y};
        Vec2 hi{pr.x + pr.width * rt.anchorMax.x, pr.y + pr.height * rt.anchorMax.y};
        pivotPos +=
            Vec2{Lerp(lo.x, hi.x, rt.pivot.x), Lerp(lo.y, hi.y, rt.pivot.y)} + rt.anchoredPosition;
    } else if (!rt.HasRootSize()) {
        pivotPos += rt.anchoredPosition;
    }
    // The rightmost map acts first: scale, then turn, both about the pivot, then the move.
    Affine2 m = Affine2::Translate(pivotPos);
    const Quat& q = tr.localRotation;
    if (q.z != 0) {
        m = m * Affine2::Rotate(q.EulerAngles().z);
    }
    if (tr.localScale.x != 1 || tr.localScale.y != 1) {
        m = m * Affine2::Scale({tr.localScale.x, tr.localScale.y});
    }
    return m;
}

} // namespace

Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    // An axis scaled to 0 has no inverse; the all-zero map avoids dividing by zero.
    if (det == 0) {
        return {0, 0, 0, 0, 0, 0};
    }
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2 Affine2::Rotate(float degrees) {
    float r = degrees * Deg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

Affine2 ParentFromLocal(const RectTransform& rect) {
    const RectTransform* parent = ParentRect(rect);
    return parent ? LocalInParent(rect, parent) : Affine2{};
}

const RectTransform& RootRect(const RectTransform& rect) {
    const RectTransform* r = &rect;
    while (const RectTransform* p = ParentRect(*r)) {
        r = p;
    }
    return *r;
}

Affine2 LocalToRoot(const RectTransform& rect) {
    const RectTransform* parent = ParentRect(rect);
    if (!parent) {
        return {};
    }
    return LocalToRoot(*parent) * LocalInParent(rect, parent);
}

Affine2 LocalToScreen(const RectTransform& rect) {
    const RectTransform& root = RootRect(rect);
    Affine2 rootToScreen;
    if (const Canvas* canvas = root.Object().GetComponent<Canvas>()) {
        rootToScreen = canvas->RootToScreen();
    } else {
        // LocalToRoot stops in the root's own space, so without a canvas the root's own offset,
        // turn and scale come in here.
        rootToScreen = LocalInParent(root, nullptr);
    }
    return rootToScreen * LocalToRoot(rect);
}

Vec2 ScreenToLocal(const RectTransform& rect, Vec2 screenPoint) {
    return LocalToScreen(rect).Inverse().Apply(screenPoint);
}

bool RectContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint) {
    return rect.GetRect().Contains(ScreenToLocal(rect, screenPoint));
}

} // namespace engine
