/*
 * Gives a graphic's object a RectTransform in Awake if it lacks one, and looks up that rectangle
 * and the canvas above. Neither result is cached, so callers see the current hierarchy but pay for
 * a search each time.
 */
#include "engine/ui/Graphic.hpp"

#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RegisterTypes.hpp"

namespace engine {

void ui::RegisterGraphic() {
    TypeRegistry::Register<Graphic>("Graphic")
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
}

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
