/*
 * Resizes the object's RectTransform to a set width-to-height ratio, either deriving one side from
 * the other or sizing it against the parent. Apply does the work from the sizes of the moment, so
 * a changed parent or driving side is picked up the next time it runs.
 */
#include "engine/ui/AspectRatioFitter.hpp"

#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/RegisterTypes.hpp"

namespace engine {

void ui::RegisterAspectRatioFitter() {
    TypeRegistry::Register<AspectRatioFitter>("AspectRatioFitter")
        .Field("aspectMode", &AspectRatioFitter::aspectMode)
        .Field("aspectRatio", &AspectRatioFitter::aspectRatio)
        .Method("Apply", &AspectRatioFitter::Apply);
}

void AspectRatioFitter::Apply() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt || aspectMode == AspectMode::None || aspectRatio <= 0) {
        return;
    }
    switch (aspectMode) {
    case AspectMode::WidthControlsHeight:
        rt->SetSizeWithCurrentAnchors(false, rt->Size().x / aspectRatio);
        break;
    case AspectMode::HeightControlsWidth:
        rt->SetSizeWithCurrentAnchors(true, rt->Size().y * aspectRatio);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        Vec2 p = rt->ParentSize();
        if (p.x <= 0 || p.y <= 0) {
            return;
        }
        // With aspectRatio 1 in a 200x100 parent, the parent is wider (2 > 1): fitting goes by
        // height to 100x100, enveloping by width to 200x200.
        bool wider = p.x / p.y > aspectRatio;
        bool byHeight = aspectMode == AspectMode::FitInParent ? wider : !wider;
        Vec2 size = byHeight ? Vec2{p.y * aspectRatio, p.y} : Vec2{p.x, p.x / aspectRatio};
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->anchoredPosition = {};
        // With the anchors stretched over the parent, sizeDelta is the difference from the
        // parent's size: 100x100 in 200x100 gives (-100, 0).
        rt->sizeDelta = size - p;
        break;
    }
    case AspectMode::None:
        break;
    }
}

} // namespace engine
