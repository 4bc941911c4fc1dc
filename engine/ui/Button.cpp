#include "engine/ui/Button.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace engine {
namespace {

[[maybe_unused]] const bool registered =
    TypeRegistry::Register<Button>("Button").Base<Selectable>().Method("Press", &Button::Press);

} // namespace

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::Press() {
    if (IsActiveAndEnabled() && IsInteractable()) {
        onClick.Emit();
    }
}

} // namespace engine
