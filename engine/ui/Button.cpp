/*
 * Routed pointer clicks and direct Press calls pass the same check, so onClick stays silent while
 * the button is inactive, disabled or not interactable.
 */
#include "engine/ui/Button.hpp"

#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/RegisterTypes.hpp"

namespace engine {

void ui::RegisterButton() {
    TypeRegistry::Register<Button>("Button").Base<Selectable>().Method("Press", &Button::Press);
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::Press() {
    if (IsActiveAndEnabled() && IsInteractable()) {
        onClick.Emit();
    }
}

} // namespace engine
