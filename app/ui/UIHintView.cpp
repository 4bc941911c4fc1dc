/*
 * Registers both hint screen types with the type registry, under names equal to their class names.
 */
#include "app/ui/UIHintView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIHintView() {
    engine::TypeRegistry::Register<UIHintView>("UIHintView");
    engine::TypeRegistry::Register<UIInteractiveHintView>("UIInteractiveHintView");
}

} // namespace app
