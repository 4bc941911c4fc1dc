#include "engine/ui/Graphic.hpp"

#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/Canvas.hpp"

namespace engine {
namespace {

[[maybe_unused]] const bool registered = TypeRegistry::Register<Graphic>("Graphic")
                                             .Field("color", &Graphic::color)
                                             .Field("raycastTarget", &Graphic::raycastTarget);

} // namespace

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) {
        Object().AddComponent<RectTransform>();
    }
}

RectTransform* Graphic::GetRectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::GetCanvas() const {
    return Object().GetComponentInParent<Canvas>();
}

} // namespace engine
