/*
 * Plays a sound when the update notice loads; its type is registered by name alone, without fields
 * or methods.
 */
#include "app/ui/UIUpdatePopUpView.hpp"

#include "app/sound/SFXManager.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIUpdatePopUpView() {
    engine::TypeRegistry::Register<UIUpdatePopUpView>("UIUpdatePopUpView");
}

void UIUpdatePopUpView::LoadView() {
    SFXManager::PlaySFX("window_appear");
}

} // namespace app
