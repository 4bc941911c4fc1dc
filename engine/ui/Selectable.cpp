/*
 * Keeps a widget's pressed state and colours its graphic to match. Pointer events and disabling
 * set or clear the state and tint at once; the late update tints again, which picks up changes to
 * the public fields or to canvas groups above.
 */
#include "engine/ui/Selectable.hpp"

#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RegisterTypes.hpp"

namespace engine {

void ui::RegisterSelectable() {
    TypeRegistry::Register<Selectable>("Selectable")
        .Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
}

void Selectable::Awake() {
    // A graphic that is already assigned is kept; otherwise the one on the same object, if there
    // is one, is tinted.
    if (!targetGraphic) {
        targetGraphic = Ref<Graphic>(GetComponent<Graphic>());
    }
}

bool Selectable::IsInteractable() const {
    if (!interactable) {
        return false;
    }
    for (const SceneObject* o = &Object(); o; o = o->Parent()) {
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && !g->interactable) {
            return false;
        }
    }
    return true;
}

bool Selectable::IsSelected() const {
    const EventSystem* es = GetWorld().FindService<EventSystem>();
    return es && es->CurrentSelectedObject() == &Object();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    // A press on a widget that is not interactable is not recorded, so it does not turn to the
    // pressed colour if it becomes interactable while held.
    pressed_ = IsInteractable();
    ApplyTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Selectable::OnDisable() {
    pressed_ = false;
    ApplyTint();
}

void Selectable::LateUpdate() {
    ApplyTint();
}

void Selectable::ApplyTint() {
    if (Graphic* g = targetGraphic.Get()) {
        // Disabled wins over pressed: a widget that is switched off while held shows the disabled
        // colour.
        g->tint = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
    }
}

} // namespace engine
