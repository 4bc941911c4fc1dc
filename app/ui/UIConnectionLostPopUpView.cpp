/*
 * Plays one sound when the notice loads and another when it is removed. The view has no fields to
 * register, and a world that is shutting down skips the closing sound.
 */
#include "app/ui/UIConnectionLostPopUpView.hpp"

#include "app/sound/SFXManager.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {

void ui::RegisterUIConnectionLostPopUpView() {
    engine::TypeRegistry::Register<UIConnectionLostPopUpView>("UIConnectionLostPopUpView");
}

void UIConnectionLostPopUpView::LoadView() {
    SFXManager::PlaySFX("open_window_1");
}

void UIConnectionLostPopUpView::RemoveView() {
    // NOTE: a world being torn down plays nothing.
    if (!GetWorld().ShuttingDown()) {
        SFXManager::PlaySFX("close_window_1");
    }
}

} // namespace app
