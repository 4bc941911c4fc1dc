/*
 * Computes a UI element's size and rectangle from its anchors, pivot, position and size delta
 * whenever they are asked for; no result is stored. Size starts from ParentSize, which asks the
 * parent's Size in turn, so a query climbs until an element has a root size or no parent
 * rectangle. The setters work backwards from a wanted edge or size to sizeDelta and
 * anchoredPosition, leaving anchors and pivot alone.
 */
#include "engine/scene/RectTransform.hpp"

#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace engine {
namespace {

// Looks at the direct parent only: an object without a RectTransform in between cuts the chain.
const RectTransform* ParentRect(const RectTransform& rt) {
    SceneObject* p = rt.Object().Parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

[[maybe_unused]] const bool registered =
    TypeRegistry::Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("pivot", &RectTransform::pivot);

} // namespace

// A root size wins even over a parent rectangle and ends the climb here.
Vec2 RectTransform::ParentSize() const {
    if (hasRootSize_) {
        return rootSize_;
    }
    const RectTransform* p = ParentRect(*this);
    return p ? p->Size() : Vec2{};
}

// With a parent 800 wide, anchors 0.25 to 0.75 and a size delta of 100, the width is 800 * 0.5 +
// 100 = 500.
Vec2 RectTransform::Size() const {
    Vec2 ps = ParentSize();
    return {ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Rect RectTransform::GetRect() const {
    Vec2 s = Size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::OffsetMin() const {
    return anchoredPosition - Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
}

Vec2 RectTransform::OffsetMax() const {
    return anchoredPosition + Vec2{sizeDelta.x * (1 - pivot.x), sizeDelta.y * (1 - pivot.y)};
}

// Moves the lower edge and keeps OffsetMax. With position 10, size delta 100 and pivot 0.5 the
// offsets are -40 and 60; setting -20 gives size delta 80 and position 20, so the upper one is
// still 60.
void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 delta = v - OffsetMin();
    sizeDelta = sizeDelta - delta;
    anchoredPosition = anchoredPosition + Vec2{delta.x * (1 - pivot.x), delta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 delta = v - OffsetMax();
    sizeDelta = sizeDelta + delta;
    anchoredPosition = anchoredPosition + Vec2{delta.x * pivot.x, delta.y * pivot.y};
}

// Solves Size for sizeDelta on one axis: 600 wanted in a parent 800 wide with anchors 0 and 1
// gives -200. The position is untouched, so the element grows or shrinks around its pivot.
void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
    Vec2 ps = ParentSize();
    if (horizontal) {
        sizeDelta.x = size - ps.x * (anchorMax.x - anchorMin.x);
    } else {
        sizeDelta.y = size - ps.y * (anchorMax.y - anchorMin.y);
    }
}

Rect RectTransform::WorldRect() const {
    Vec2 s = Size();
    const RectTransform* p = hasRootSize_ ? nullptr : ParentRect(*this);
    if (!p) {
        // A root with a set size sits at the origin whatever its position and pivot say.
        Vec2 origin = hasRootSize_ ? Vec2{} : anchoredPosition - Vec2{pivot.x * s.x, pivot.y * s.y};
        return {origin.x, origin.y, s.x, s.y};
    }
    Rect pr = p->WorldRect();
    Vec2 anchorRefMin{pr.x + pr.width * anchorMin.x, pr.y + pr.height * anchorMin.y};
    Vec2 anchorRefMax{pr.x + pr.width * anchorMax.x, pr.y + pr.height * anchorMax.y};
    // The pivot fraction also picks the reference point between the anchors. A parent at x 100,
    // 800 wide, with anchors 0.25 and 0.75 gives 300 and 700; pivot 0.5 picks 500.
    Vec2 anchorPivot = anchorRefMin + Vec2{(anchorRefMax.x - anchorRefMin.x) * pivot.x,
                                           (anchorRefMax.y - anchorRefMin.y) * pivot.y};
    Vec2 pivotPos = anchorPivot + anchoredPosition;
    return {pivotPos.x - pivot.x * s.x, pivotPos.y - pivot.y * s.y, s.x, s.y};
}

} // namespace engine
