/*
 * Ties a button's click to a handler that picks a sound key at random, vibrates the device and
 * plays the key. Start has to find the Button on the same object, as otherwise no click is
 * connected.
 */
#include "app/page_behaviours/UIMusicalButtonView.hpp"

#include "app/core/Log.hpp"
#include "app/page_behaviours/RegisterTypes.hpp"
#include "app/sound/SFXManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {

void page_behaviours::RegisterUIMusicalButtonView() {
    engine::TypeRegistry::Register<UIMusicalButtonView>("UIMusicalButtonView")
        .Field("musicNames", &UIMusicalButtonView::musicNames);
}

void UIMusicalButtonView::Start() {
    button_ = GetComponent<engine::Button>();
    if (!button_) {
        Log::Error("button is null");
        return;
    }
    clicked_ = button_->onClick.Connect<&UIMusicalButtonView::PlayRandomMusic>(this);
}

void UIMusicalButtonView::PlayRandomMusic() {
    engine::World& world = GetWorld();
    const int count = static_cast<int>(musicNames.size());
    if (count == 0) {
        Log::Error("music name empty or null");
        return;
    }
    // The index relies on Range leaving out its upper bound: three names give 0, 1 or 2.
    const std::string& name = musicNames[static_cast<size_t>(world.GetRandom().Range(0, count))];
    // An empty entry ends the press here, before the device vibrates without a sound.
    if (name.empty()) {
        Log::Error("music name empty or null");
        return;
    }
    world.GetService<engine::Input>().Vibrate();
    SFXManager::PlaySFX(name);
}

} // namespace app
